tachra2_add_fuzzer(fuzz_uart_payloads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_uart_payloads.cpp LIBS tachra2_dfu)
