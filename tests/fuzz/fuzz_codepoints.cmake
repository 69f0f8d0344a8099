tachra2_add_fuzzer(fuzz_codepoints SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_codepoints.cpp LIBS tachra2_widgets)
