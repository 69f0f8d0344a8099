# tachra2_add_test(<name> [CORE] SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [ENV <VAR=value...>])
#
# Builds one Qt Test executable linked with the shared test support and
# registers it with CTest. Every test runs on the offscreen platform with
# its own settings folder (see tests/support/testmain.h). A CORE test runs
# on QCoreApplication (TACHRA2_CORE_TEST_MAIN) and links only the widget-free
# part of the support, so that it shows its library needs no widget.
function(tachra2_add_test name)
  cmake_parse_arguments(T "CORE" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_CORE)
    target_link_libraries(${name} PRIVATE tachra2_test_core Qt5::Test ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE tachra2_test_support Qt5::Test ${T_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
endfunction()
