tachra2_add_fuzzer(fuzz_usb_reports SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_usb_reports.cpp LIBS tachra2_dfu)
