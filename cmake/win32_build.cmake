# The Windows build: static native executables, gumbo from its vendored C
# sources (Debian ships it for Linux only), tests run under Wine as a
# Russian Windows.

# GCC 12 at -O3 warns of overlapping copies inside std::string's own
# operator+ (a known false alarm of that compiler): off for this build.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
# The programs' manifests are resources.
enable_language(RC)
# Windows 7 and later; windows.h without its rarely used parts.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

set(VORNEL_GUMBO_SOURCES
  attribute.c char_ref.c error.c parser.c string_buffer.c string_piece.c
  tag.c tokenizer.c utf8.c util.c vector.c)
list(TRANSFORM VORNEL_GUMBO_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/third_party/gumbo/src/)
add_library(vornel_gumbo STATIC ${VORNEL_GUMBO_SOURCES})
target_include_directories(vornel_gumbo SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/third_party/gumbo/src)
# Built with the compiler's default warnings, as its own build does: our
# stricter warning flags are for our code.
set_target_properties(vornel_gumbo PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF COMPILE_OPTIONS "")

set(VORNEL_SYSTEM_LIBRARIES crypt32 bcrypt user32 shell32 windowscodecs ole32 uuid)
# Each layer is a static library; the linker takes what a program needs.
set(VORNEL_LAYER_KIND STATIC)

# The core is a static library: each executable is self-contained.
function(vornel_add_core)
  add_library(vornel_core STATIC ${ARGN})
  target_link_libraries(vornel_core PUBLIC vornel_html vornel_base)
endfunction()

# The tests run under Wine as a Russian Windows (ANSI code page 1251, OEM
# code page 866), in a Wine prefix of this build tree that setup.sh creates.
set(VORNEL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
  env WINEPREFIX=${VORNEL_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      LANG=ru_RU.CP1251 LC_ALL=ru_RU.CP1251
  ${VORNEL_WINE})
set(VORNEL_TEST_ENVIRONMENT "")

function(vornel_finish_build)
endfunction()
