# Turns the icon font's glyph-name map (lines like `"home": e88a,`) into the
# table the icon provider reads: name, one space, lower-case hex, line feed.
# Usage: cmake -DIN=<_variables.scss> -DOUT=<codepoints> -P codepoints.cmake
file(STRINGS "${IN}" lines REGEX "^[ \t]*\"[^\"]+\"[ \t]*:[ \t]*[0-9a-fA-F]+[ \t]*,?")
set(table "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*\"([^\"]+)\"[ \t]*:[ \t]*([0-9a-fA-F]+)")
    string(TOLOWER "${CMAKE_MATCH_2}" hex)
    string(APPEND table "${CMAKE_MATCH_1} ${hex}\n")
  endif()
endforeach()
if(table STREQUAL "")
  message(FATAL_ERROR "No glyph names found in ${IN}")
endif()
file(WRITE "${OUT}.tmp" "${table}")
file(RENAME "${OUT}.tmp" "${OUT}")
