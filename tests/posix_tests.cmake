# How the Linux build runs its tests: natively, with Debian's GoogleTest.
find_package(GTest REQUIRED)
include(GoogleTest)
set(VORNEL_GTEST GTest::gtest)
set(VORNEL_TEST_PATH_PREFIX "")
# The window tests of the other toolkit.
set(VORNEL_OTHER_WINDOW_TESTS "^ui_win32/")

function(vornel_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "SLOW" "SOURCES;LOCK_POSIX;LOCK_WIN32")
  set(sources ${arg_SOURCES})
  vornel_keep_this_system(sources)
  list(FILTER sources EXCLUDE REGEX "${VORNEL_OTHER_WINDOW_TESTS}")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE vornel_test_support vornel_ui GTest::gtest_main)
  # The executables under test are started by the tests, so build them first.
  get_property(programs GLOBAL PROPERTY VORNEL_PROGRAMS)
  add_dependencies(test_${name} ${programs})
  set(others "*")
  if(arg_SLOW)
    gtest_discover_tests(test_${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_FILTER "${arg_SLOW}"
      PROPERTIES ENVIRONMENT "${VORNEL_TEST_ENVIRONMENT}" LABELS slow ${arg_LOCK_POSIX}
      DISCOVERY_TIMEOUT 60)
    set(others "-${arg_SLOW}")
  endif()
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_FILTER "${others}"
    PROPERTIES ENVIRONMENT "${VORNEL_TEST_ENVIRONMENT}" ${arg_LOCK_POSIX}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Every include points down the layers.
add_test(NAME include_layers COMMAND ${CMAKE_SOURCE_DIR}/tools/check-layers.sh ${CMAKE_SOURCE_DIR})
