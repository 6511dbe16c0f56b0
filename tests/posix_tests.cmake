# How the Linux build runs its tests: natively, with Debian's GoogleTest.
find_package(GTest REQUIRED)
include(GoogleTest)
set(VORNEL_GTEST GTest::gtest)
set(VORNEL_TEST_PATH_PREFIX "")
# The window tests of the other toolkit.
set(VORNEL_OTHER_WINDOW_TESTS "^ui_win32/")

# Links the test binary and registers its tests with CTest; ARGN holds the
# tests' properties. Every test binary links the window library.
function(vornel_register_test name window slow wineLocale screenDpi)
  target_link_libraries(test_${name} PRIVATE vornel_ui GTest::gtest_main)
  set(others "*")
  if(slow)
    gtest_discover_tests(test_${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_FILTER "${slow}"
      PROPERTIES ENVIRONMENT "${VORNEL_TEST_ENVIRONMENT}" LABELS slow ${ARGN}
      DISCOVERY_TIMEOUT 60)
    set(others "-${slow}")
  endif()
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_FILTER "${others}"
    PROPERTIES ENVIRONMENT "${VORNEL_TEST_ENVIRONMENT}" ${ARGN}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Every include points down the layers.
add_test(NAME include_layers COMMAND ${CMAKE_SOURCE_DIR}/tools/check-layers.sh ${CMAKE_SOURCE_DIR})
