tachra2_add_fuzzer(fuzz_uart_flash SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_uart_flash.cpp
  LIBS tachra2_dfu tachra2_serial tachra2_mkdfu tachra2_sim_common)
