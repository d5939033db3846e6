# Frames per second a viewer receives over loopback.
tavix_benchmark(viewer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerBench.cpp
  LIBS tavix_callsviewing tavix_viewer_client tavix_runtime_testing Qt6::Widgets Qt6::Gui)
