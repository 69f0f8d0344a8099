tachra2_add_fuzzer(fuzz_backups SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_backups.cpp LIBS tachra2_curvecore)
