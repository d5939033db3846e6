tavix_benchmark(worker_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerBench.cpp
  LIBS tavix_engine tavix_runtime_testing tavix_audio_testing tavix_capture_testing Qt6::Widgets)
