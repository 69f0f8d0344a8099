tachra2_add_fuzzer(fuzz_replies SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_replies.cpp LIBS tachra2_fanprotocol)
