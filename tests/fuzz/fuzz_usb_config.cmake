tachra2_add_fuzzer(fuzz_usb_config SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_usb_config.cpp LIBS tachra2_hid PkgConfig::LIBUSB)
