tachra2_add_fuzzer(fuzz_uart_frames SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_uart_frames.cpp LIBS tachra2_serial)
