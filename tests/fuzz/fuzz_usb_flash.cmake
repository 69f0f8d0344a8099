tachra2_add_fuzzer(fuzz_usb_flash SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_usb_flash.cpp
  LIBS tachra2_dfu tachra2_mkdfu tachra2_fakeusb_linked)
