# The whole program with the test pattern camera armed, and the bare pipeline; scripts/bench
# measures their CPU and memory side by side.
tavix_benchmark(program_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramBench.cpp
  LIBS tavix_mainwindow)
