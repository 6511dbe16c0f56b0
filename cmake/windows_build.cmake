# The Windows build: the parts of the core that run on Windows, statically
# linked, and their tests, run under Wine. Every source is listed by name, so
# that a new Linux-only file elsewhere in the tree cannot break this build.

# gumbo, from its vendored C sources (Debian ships it for Linux only).
set(VORNEL_GUMBO_SOURCES
  attribute.c char_ref.c error.c parser.c string_buffer.c string_piece.c
  tag.c tokenizer.c utf8.c util.c vector.c)
list(TRANSFORM VORNEL_GUMBO_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/third_party/gumbo/src/)
add_library(gumbo STATIC ${VORNEL_GUMBO_SOURCES})
target_include_directories(gumbo SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/third_party/gumbo/src)
# Built with the compiler's default warnings, as its own build does: our
# stricter warning flags are for our code.
set_target_properties(gumbo PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF COMPILE_OPTIONS "")

# GCC 12 at -O3 warns of overlapping copies inside std::string's own
# operator+ (a known false alarm of that compiler): off for this build.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)

# The HTML-to-text converter: gumbo and the code pages only.
add_library(vornel_html STATIC
  html/charset.cpp
  html/css.cpp
  html/document.cpp
  html/nesting.cpp
  html/rendered_text.cpp
  html/style.cpp
  html/to_text.cpp)
target_include_directories(vornel_html PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vornel_html PUBLIC gumbo)

# The core, as far as it runs on Windows today.
add_library(vornel_core STATIC
  platform/atomic_write_win32.cpp
  platform/clock_win32.cpp
  platform/codepage_win32.cpp
  platform/data_protection_win32.cpp
  platform/default_engine_win32.cpp
  platform/file_time_win32.cpp
  platform/folder_watch_win32.cpp
  platform/fs_win32.cpp
  platform/library_win32.cpp
  platform/locked_file_win32.cpp
  platform/memory_win32.cpp
  platform/logon_win32.cpp
  platform/open_document_win32.cpp
  platform/paths_win32.cpp
  platform/program_start_win32.cpp
  platform/process.cpp
  platform/process_win32.cpp
  platform/run_lock_win32.cpp
  platform/shell_win32.cpp
  platform/user_config_win32.cpp
  platform/working_folder.cpp
  platform/working_folder_win32.cpp
  files/ascii.cpp
  files/command_line.cpp
  files/find_files.cpp
  files/text_files.cpp
  process/logon_api.cpp
  process/run_hidden.cpp
  association/association_commands.cpp
  association/batch_lines.cpp
  pipeline/archive.cpp
  pipeline/engine_command.cpp
  pipeline/engine_runner.cpp
  pipeline/hand_off.cpp
  pipeline/hidden_run.cpp
  pipeline/hot_folder.cpp
  pipeline/hot_folder_watch.cpp
  pipeline/html_to_text.cpp
  pipeline/own_files.cpp
  pipeline/workspace.cpp
  settings/password_protection.cpp
  settings/run_state.cpp
  settings/settings.cpp
  settings/settings_store.cpp)
target_include_directories(vornel_core PUBLIC ${CMAKE_SOURCE_DIR})
# Windows 7 and later; windows.h without its rarely used parts.
target_compile_definitions(vornel_core PUBLIC _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(vornel_core PUBLIC vornel_html gumbo crypt32 bcrypt user32 shell32)
# The converter takes its code pages and UTF-16 detection from the core's
# platform and file parts: the two static libraries need each other, and
# the linker reads them in turn.
target_link_libraries(vornel_html PRIVATE vornel_core)

# The native main window, built from the layout table that the Qt window
# uses too.
add_library(vornel_ui_win32 STATIC
  window_layout/help_text.cpp
  window_layout/main_window_layout.cpp
  window_layout/readable_colors.cpp
  ui_win32/core_actions.cpp
  ui_win32/folder_picker.cpp
  ui_win32/main_window.cpp
  ui_win32/main_window_layout.cpp
  ui_win32/wide_text.cpp
  ui_win32/window_classes.cpp)
# The window speaks UTF-16 to the system (the W functions and resources).
target_compile_definitions(vornel_ui_win32 PRIVATE UNICODE _UNICODE)
target_link_libraries(vornel_ui_win32 PUBLIC vornel_core comctl32 shell32 ole32 gdi32)
# The library the interactive start loads (vornel_ui.dll beside Vornel.exe),
# so that the relay never loads the window. Self-contained like the
# executables: the compiler's run-time is linked in.
add_library(vornel_ui SHARED ui_win32/entry.cpp)
set_target_properties(vornel_ui PROPERTIES PREFIX "")
target_link_libraries(vornel_ui PRIVATE vornel_ui_win32)
target_link_options(vornel_ui PRIVATE -static -static-libgcc -static-libstdc++)

# The programs. Vornel.exe is a GUI-subsystem program: the relay, started by
# the shell for every page, shows no console window. The window itself is a
# library that the interactive start loads (vornel_ui.dll).
set(VORNEL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
add_executable(Vornel WIN32 app/main.cpp app/relay.cpp)
target_link_libraries(Vornel PRIVATE vornel_core)
# The headless runner, a console program: Ctrl-C, Ctrl-Break and closing its
# console act as STOP.
add_executable(vornel-watch app/watch_main.cpp)
target_link_libraries(vornel-watch PRIVATE vornel_core)

# The stand-in engine of the tests, beside the programs.
add_executable(vornel-test-engine engine/vornel-test-engine.cpp engine/test_engine_process_win32.cpp)
target_link_libraries(vornel-test-engine PRIVATE vornel_core)

# The tests run under Wine as a Russian Windows (ANSI code page 1251, OEM
# code page 866), in a Wine prefix of this build tree that setup.sh creates.
set(VORNEL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
  env WINEPREFIX=${VORNEL_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      LANG=ru_RU.CP1251 LC_ALL=ru_RU.CP1251
  ${VORNEL_WINE})

enable_testing()
include(tests/windows_tests.cmake)
