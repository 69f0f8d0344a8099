# Runs the leak probe the way the sanitizer suite runs every test: with the
# options of ./test --sanitize (inherited when it runs us, the same values
# otherwise), and passes only when the leak report names both of the probe's
# own leaks.
if(NOT DEFINED ENV{LSAN_OPTIONS} OR "$ENV{LSAN_OPTIONS}" STREQUAL "")
  set(ENV{LSAN_OPTIONS} "suppressions=${SUPPRESSIONS}/lsan.supp:print_suppressions=0")
endif()
if(NOT DEFINED ENV{ASAN_OPTIONS} OR "$ENV{ASAN_OPTIONS}" STREQUAL "")
  set(ENV{ASAN_OPTIONS} "suppressions=${SUPPRESSIONS}/asan.supp:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROBE} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(report "${out}${err}")
# The plain blocks each function loses are direct leaks allocated right there.
foreach(function leakFromMain leakFromPaint)
  if(NOT report MATCHES "Direct leak of [0-9]+ byte[^\n]*\n[^\n]*\n[^\n]* in ${function} [^ ]*leak_probe.cpp")
    message(FATAL_ERROR "The leak report does not name ${function} (exit ${rc}):\n${report}")
  endif()
endforeach()
message(STATUS "Both leaks reported.")
