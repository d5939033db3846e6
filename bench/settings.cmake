# The saves of the program's unload on the settings file, one write each against one batch.
tavix_benchmark(settings_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsBench.cpp
  LIBS tavix_settings Qt6::Core)
