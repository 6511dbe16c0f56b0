# The Linux build: Debian's libraries, a shared core that the programs and
# the Qt window library share, and tests that run natively.

# Programs find the libraries beside them; copies made by tests find them in
# the build's program folder. Installed, the programs go to bin/ and the two
# libraries to lib/vornel/, where the programs' run path finds them.
set(CMAKE_BUILD_RPATH "\$ORIGIN")
set(VORNEL_INSTALL_LIBDIR lib/vornel)
set(CMAKE_INSTALL_RPATH "\$ORIGIN/../${VORNEL_INSTALL_LIBDIR}")
# The layers below the core are object libraries that go whole into the
# shared core.
set(VORNEL_LAYER_KIND OBJECT)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

include(cmake/sanitize/sanitize.cmake)

find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_library(PAM_LIBRARY pam REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(vornel_gumbo INTERFACE)
target_link_libraries(vornel_gumbo INTERFACE PkgConfig::GUMBO)
set(VORNEL_SYSTEM_LIBRARIES PkgConfig::SODIUM ${PAM_LIBRARY})

# The core is shared, so that the window library loaded by the interactive
# start and the executable use one copy of it. The layers below it go in
# whole, so that tools and tests that link the core reach every part.
function(vornel_add_core)
  add_library(vornel_core SHARED ${ARGN})
  target_link_libraries(vornel_core PUBLIC vornel_base vornel_html)
  # The window library is loaded by the core's code, and needs the core
  # itself: both find what they need beside them.
  set_target_properties(vornel_core PROPERTIES INSTALL_RPATH "\$ORIGIN")
  install(TARGETS vornel_core LIBRARY DESTINATION ${VORNEL_INSTALL_LIBDIR})
endfunction()

# Tests run natively; the Qt window's tests on Qt's offscreen platform.
set(VORNEL_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

function(vornel_finish_build)
  if(VORNEL_SANITIZE)
    vornel_sanitize_executables(${CMAKE_SOURCE_DIR})
  endif()
endfunction()
