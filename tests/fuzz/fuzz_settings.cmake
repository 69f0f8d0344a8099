tachra2_add_fuzzer(fuzz_settings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_settings.cpp
  LIBS tachra2_serial tachra2_translators tachra2_resources tachra2_core Qt5::Widgets)
