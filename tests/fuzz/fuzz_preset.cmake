tachra2_add_fuzzer(fuzz_preset SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_preset.cpp LIBS tachra2_curvecore)
