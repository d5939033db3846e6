# Frames per second a viewer receives over loopback, the live surface encoded per request.
tavix_benchmark(viewer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerBench.cpp
  LIBS tavix_mainwindow tavix_callsviewing tavix_engine tavix_viewer_client tavix_runtime_testing
       tavix_audio_testing tavix_capture_testing Qt6::Widgets Qt6::Gui)
