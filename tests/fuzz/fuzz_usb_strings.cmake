tachra2_add_fuzzer(fuzz_usb_strings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_usb_strings.cpp LIBS tachra2_hid)
