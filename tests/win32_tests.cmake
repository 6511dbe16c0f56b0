# How the Windows build runs its tests: under Wine through the cross-compiling
# emulator, with GoogleTest built from the sources of Debian's googletest.
set(VORNEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's sources, as Debian's googletest package installs them")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VORNEL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
set(VORNEL_GTEST gtest)
# The programs see the Linux root as Wine's drive Z:.
set(VORNEL_TEST_PATH_PREFIX "Z:")
# The window tests of the other toolkit.
set(VORNEL_OTHER_WINDOW_TESTS "^ui/")

# "The other process" that holds a file open in the share-mode tests, and a
# busy engine's stand-in for the process tests.
add_executable(vornel-test-lock-holder support/lock_holder_win32.cpp)
target_link_libraries(vornel-test-lock-holder PRIVATE vornel_core)
add_executable(vornel-test-sleeper support/sleeper_win32.cpp)
target_link_libraries(vornel-test-sleeper PRIVATE vornel_core)
set_property(GLOBAL APPEND PROPERTY VORNEL_PROGRAMS vornel-test-lock-holder vornel-test-sleeper)

# The native window's tests need an X display (Wine draws its windows with
# X): a fixture starts Xvfb on a free display number before them and stops
# it after them; the tests run with DISPLAY set to it.
set(VORNEL_XVFB_STATE ${CMAKE_BINARY_DIR}/xvfb)
set(VORNEL_XVFB_SCRIPT ${CMAKE_SOURCE_DIR}/tests/support/xvfb_display.sh)
add_test(NAME xvfb_start COMMAND ${VORNEL_XVFB_SCRIPT} start ${VORNEL_XVFB_STATE})
add_test(NAME xvfb_stop COMMAND ${VORNEL_XVFB_SCRIPT} stop ${VORNEL_XVFB_STATE})
set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP x_display)
set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP x_display)

# A screen of more dots per inch is a Wine prefix of its own (setup.sh
# makes it), since Wine reads the setting for the whole prefix, with its own
# Wine server on an X display of its own, large enough for the window drawn
# at that size. Fixtures start the display and, before and after the tests,
# stop the prefix's server: the next program starts one on that display.
set(VORNEL_WINE_PREFIX_SCRIPT ${CMAKE_SOURCE_DIR}/tests/support/wine_prefix.sh)
# The screen of each number of dots per inch: its size and the work area a
# 40-pixel taskbar at the bottom leaves, as a user has them: 125 % on a
# 1366x768 laptop, 150 % on a 1920x1080 monitor.
set(VORNEL_SCREEN_120DPI 1366x768x24 1366x728)
set(VORNEL_SCREEN_144DPI 1920x1080x24 1920x1040)
function(vornel_screen_fixtures dpi prefix xvfbState)
  add_test(NAME xvfb_${dpi}dpi_start COMMAND ${VORNEL_XVFB_SCRIPT} start ${xvfbState} ${VORNEL_SCREEN_${dpi}DPI})
  add_test(NAME wine_${dpi}dpi_restart COMMAND ${VORNEL_WINE_PREFIX_SCRIPT} stop ${prefix})
  add_test(NAME wine_${dpi}dpi_stop COMMAND ${VORNEL_WINE_PREFIX_SCRIPT} stop ${prefix})
  add_test(NAME xvfb_${dpi}dpi_stop COMMAND ${VORNEL_XVFB_SCRIPT} stop ${xvfbState})
  set_tests_properties(xvfb_${dpi}dpi_start wine_${dpi}dpi_restart PROPERTIES
    FIXTURES_SETUP screen_${dpi}dpi)
  set_tests_properties(wine_${dpi}dpi_restart PROPERTIES DEPENDS xvfb_${dpi}dpi_start)
  set_tests_properties(wine_${dpi}dpi_stop xvfb_${dpi}dpi_stop PROPERTIES
    FIXTURES_CLEANUP screen_${dpi}dpi)
  set_tests_properties(xvfb_${dpi}dpi_stop PROPERTIES DEPENDS wine_${dpi}dpi_stop)
endfunction()

# Links the test binary and registers its tests with CTest; ARGN holds the
# tests' properties. Slow tests are not told apart here.
function(vornel_register_test name window slow wineLocale screenDpi)
  target_link_libraries(test_${name} PRIVATE gtest_main)
  set(properties ${ARGN})
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  if(wineLocale)
    string(REPLACE "ru_RU.CP1251" "${wineLocale}" emulator "${emulator}")
    set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  endif()
  set(xvfbState ${VORNEL_XVFB_STATE})
  set(display x_display)
  if(screenDpi)
    set(prefix ${CMAKE_BINARY_DIR}/wine-prefix-${screenDpi}dpi)
    set(xvfbState ${CMAKE_BINARY_DIR}/xvfb-${screenDpi}dpi)
    set(display screen_${screenDpi}dpi)
    string(REPLACE "${VORNEL_WINE_PREFIX}" "${prefix}" emulator "${emulator}")
    vornel_screen_fixtures(${screenDpi} ${prefix} ${xvfbState})
  endif()
  if(window)
    target_link_libraries(test_${name} PRIVATE vornel_window)
    set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${VORNEL_XVFB_SCRIPT};run;${xvfbState};${emulator}")
    list(APPEND properties FIXTURES_REQUIRED ${display})
  endif()
  if(properties)
    list(PREPEND properties PROPERTIES)
  endif()
  # Listed when the tests run, so that building needs no Wine.
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    ${properties})
endfunction()

# What a Windows user gets: the installer and the zip (packaging/windows/),
# made by CPack, tried in a fresh Wine prefix of their own. The installer is
# made and tried only where makensis is there.
set(VORNEL_PACKAGE_TEST ${CMAKE_SOURCE_DIR}/tests/packaging/windows_package_test.sh)
add_test(NAME windows_package COMMAND cpack WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME windows_package_prefix_create COMMAND ${VORNEL_PACKAGE_TEST} prefix-create ${CMAKE_BINARY_DIR})
add_test(NAME windows_package_prefix_remove COMMAND ${VORNEL_PACKAGE_TEST} prefix-remove ${CMAKE_BINARY_DIR})
set_tests_properties(windows_package PROPERTIES FIXTURES_SETUP windows_packages)
set_tests_properties(windows_package_prefix_create PROPERTIES FIXTURES_SETUP fresh_wine_prefix TIMEOUT 300)
set_tests_properties(windows_package_prefix_remove PROPERTIES FIXTURES_CLEANUP fresh_wine_prefix)
set(VORNEL_PACKAGE_TESTS windows_portable_zip)
add_test(NAME windows_portable_zip COMMAND ${VORNEL_PACKAGE_TEST} zip ${CMAKE_BINARY_DIR})
if(VORNEL_MAKENSIS)
  add_test(NAME windows_install_uninstall COMMAND ${VORNEL_PACKAGE_TEST} installer ${CMAKE_BINARY_DIR})
  list(APPEND VORNEL_PACKAGE_TESTS windows_install_uninstall)
endif()
# Both change the ".htm" association of the one fresh prefix.
set_tests_properties(${VORNEL_PACKAGE_TESTS} PROPERTIES
  FIXTURES_REQUIRED "windows_packages;fresh_wine_prefix"
  RESOURCE_LOCK fresh_wine_prefix_association
  TIMEOUT 300)
