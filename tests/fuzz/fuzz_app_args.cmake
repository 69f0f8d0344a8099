tachra2_add_fuzzer(fuzz_app_args SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_app_args.cpp LIBS tachra2_app)
