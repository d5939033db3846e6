# Frames per second a viewer receives over loopback.
if(TARGET tavix_callsviewing AND TARGET tavix_viewer_client)
  tavix_benchmark(viewer_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ViewerBench.cpp
    LIBS tavix_callsviewing tavix_viewer_client tavix_runtime_testing Qt6::Widgets Qt6::Gui)
endif()
