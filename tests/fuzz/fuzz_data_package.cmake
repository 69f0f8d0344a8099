tachra2_add_fuzzer(fuzz_data_package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_data_package.cpp LIBS tachra2_dfu)
