tachra2_add_fuzzer(fuzz_dfu_header SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_dfu_header.cpp LIBS tachra2_dfu)
