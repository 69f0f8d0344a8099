tachra2_add_fuzzer(fuzz_icon_frames SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_icon_frames.cpp LIBS tachra2_iconframes)
