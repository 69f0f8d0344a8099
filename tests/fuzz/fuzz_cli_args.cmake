# The command's sources without its main(), so that each command's parser
# can be called on its own.
file(GLOB _cli_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp)
list(REMOVE_ITEM _cli_fuzz_sources ${CMAKE_SOURCE_DIR}/cli/main.cpp)
tachra2_add_fuzzer(fuzz_cli_args SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_cli_args.cpp ${_cli_fuzz_sources}
  LIBS tachra2_fansession tachra2_fanprotocol tachra2_curvecore tachra2_dfu tachra2_serial tachra2_hid
  tachra2_resources tachra2_core Qt5::SerialPort)
target_include_directories(fuzz_cli_args PRIVATE ${CMAKE_SOURCE_DIR}/cli)
