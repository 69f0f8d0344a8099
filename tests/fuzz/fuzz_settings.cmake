tachra2_add_fuzzer(fuzz_settings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_settings.cpp
  LIBS tachra2_serial tachra2_core tachra2_resources Qt5::Widgets)
