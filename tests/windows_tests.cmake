# The Windows test binaries, run under Wine through the cross-compiling
# emulator. Sources are listed by name: a test file joins once everything it
# tests builds for Windows. Files ending in _win32_test.cpp hold the cases
# that only Windows has; the Linux build leaves them out.

set(VORNEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's sources, as Debian's googletest package installs them")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VORNEL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The programs see the Linux root as Wine's drive Z:.
add_library(vornel_test_support STATIC
  tests/support/test_support.cpp
  tests/support/test_support_win32.cpp)
target_link_libraries(vornel_test_support PUBLIC vornel_core gtest)
target_compile_definitions(vornel_test_support PUBLIC
  VORNEL_BIN_DIR="Z:${VORNEL_BIN_DIR}"
  VORNEL_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")

# "The other process" that holds a file open in the share-mode tests.
add_executable(vornel-test-lock-holder tests/support/lock_holder_win32.cpp)
target_link_libraries(vornel-test-lock-holder PRIVATE vornel_core)
# A busy engine's stand-in for the process tests.
add_executable(vornel-test-sleeper tests/support/sleeper_win32.cpp)

# vornel_windows_test(name [LOCK resource] sources...): LOCK keeps the tests
# of binaries that share the resource from running at the same time.
function(vornel_windows_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "LOCK" "")
  add_executable(test_${name} ${test_UNPARSED_ARGUMENTS})
  target_link_libraries(test_${name} PRIVATE vornel_test_support gtest_main)
  add_dependencies(test_${name} vornel-test-lock-holder vornel-test-sleeper)
  set(properties "")
  if(test_LOCK)
    set(properties PROPERTIES RESOURCE_LOCK ${test_LOCK})
  endif()
  # Listed when the tests run, so that building needs no Wine.
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    ${properties})
endfunction()

vornel_windows_test(app
  tests/app/run_lock_win32_test.cpp)

# These change the ".htm" association of the Wine prefix: one at a time.
vornel_windows_test(association LOCK wine_htm_association
  tests/association/association_win32_test.cpp)
add_dependencies(test_association Vornel)

vornel_windows_test(files
  tests/files/ascii_test.cpp
  tests/files/codepage_test.cpp
  tests/files/command_line_test.cpp
  tests/files/files_win32_test.cpp
  tests/files/find_files_test.cpp
  tests/files/text_files_test.cpp)

vornel_windows_test(html
  tests/html/body_pieces_test.cpp
  tests/html/corpus_test.cpp
  tests/html/html_to_text_test.cpp)

vornel_windows_test(pipeline LOCK wine_htm_association
  tests/pipeline/engine_command_win32_test.cpp
  tests/pipeline/folder_watch_win32_test.cpp
  tests/pipeline/pipeline_win32_test.cpp)
add_dependencies(test_pipeline Vornel vornel-watch vornel-test-engine)

vornel_windows_test(process
  tests/process/run_hidden_win32_test.cpp)

vornel_windows_test(settings
  tests/settings/password_protection_test.cpp
  tests/settings/settings_store_test.cpp
  tests/settings/settings_win32_test.cpp
  tests/settings/settings_defaults_test.cpp)

# The native window's tests need an X display (Wine draws its windows with
# X): a fixture starts Xvfb on a free display number before them and stops
# it after them; the tests run with DISPLAY set to it.
set(VORNEL_XVFB_STATE ${CMAKE_BINARY_DIR}/xvfb)
set(VORNEL_XVFB_SCRIPT ${CMAKE_SOURCE_DIR}/tests/support/xvfb_display.sh)
add_test(NAME xvfb_start COMMAND ${VORNEL_XVFB_SCRIPT} start ${VORNEL_XVFB_STATE})
add_test(NAME xvfb_stop COMMAND ${VORNEL_XVFB_SCRIPT} stop ${VORNEL_XVFB_STATE})
set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP x_display)
set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP x_display)

add_executable(test_ui_win32
  tests/ui_win32/main_window_binding_win32_test.cpp
  tests/ui_win32/main_window_layout_win32_test.cpp
  tests/ui_win32/main_window_run_win32_test.cpp
  tests/ui_win32/window_test_support_win32.cpp)
target_link_libraries(test_ui_win32 PRIVATE vornel_ui_win32 vornel_test_support gtest_main)
target_compile_definitions(test_ui_win32 PRIVATE UNICODE _UNICODE)
set_target_properties(test_ui_win32 PROPERTIES CROSSCOMPILING_EMULATOR
  "${VORNEL_XVFB_SCRIPT};run;${VORNEL_XVFB_STATE};${CMAKE_CROSSCOMPILING_EMULATOR}")
gtest_discover_tests(test_ui_win32
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  # The association buttons change Wine's ".htm" association, which the
  # association and pipeline tests use too.
  PROPERTIES FIXTURES_REQUIRED x_display RESOURCE_LOCK wine_htm_association)
