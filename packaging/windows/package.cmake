# What a Windows user gets: the two programs and the window library, the
# user's guide and the licence texts of what is linked in, as an installer
# (CPack's NSIS generator, Debian's makensis) and as a portable zip. Test
# programs stay in the build.

# The program folder holds the programs and the window library side by side,
# as the build's bin/ does.
# The window library's import library is of no use to anyone: left out.
install(TARGETS Vornel vornel-watch vornel_ui RUNTIME DESTINATION .
  ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)

# Texts a user opens with Notepad: line ends CR LF. Written when cmake runs
# again after a change to any of them.
function(vornel_windows_text source target)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/${target} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
# The user's guide, not the developers' README: UTF-8 with its byte-order
# mark in the source, which an older Notepad needs to tell it from ANSI.
vornel_windows_text(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt README.txt)
vornel_windows_text(${CMAKE_SOURCE_DIR}/third_party/gumbo/COPYING licences/gumbo.txt)
# The compiler's thread library (winpthreads) is linked into every program;
# its notice is in mingw-w64's copyright file.
set(VORNEL_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-common/copyright CACHE FILEPATH
  "mingw-w64's licence texts, as Debian's mingw-w64-common package installs them")
vornel_windows_text(${VORNEL_MINGW_COPYRIGHT} licences/mingw-w64.txt)
install(FILES ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION .)
# The program's own OCR engine, Tesseract with Leptonica and the image
# libraries linked in, with its English and Russian language data beside it,
# and the licence texts of what it carries, as Debian ships them.
if(TARGET vornel-ocr-engine)
  install(TARGETS vornel-ocr-engine RUNTIME DESTINATION .)
  install(DIRECTORY ${VORNEL_BIN_DIR}/tessdata DESTINATION .)
  set(VORNEL_ENGINE_LICENCES
    tesseract libtesseract5 leptonica liblept5 libpng libpng16-16 libjpeg-turbo libjpeg62-turbo
    libtiff libtiff6 zlib libz-mingw-w64-dev tessdata-eng tesseract-ocr-eng tessdata-rus tesseract-ocr-rus)
  while(VORNEL_ENGINE_LICENCES)
    list(POP_FRONT VORNEL_ENGINE_LICENCES name package)
    vornel_windows_text(/usr/share/doc/${package}/copyright licences/${name}.txt)
  endwhile()
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/package/licences DESTINATION .)

set(CPACK_PACKAGE_NAME Vornel)
set(CPACK_PACKAGE_VENDOR "Vornel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hot-folder OCR: scanned pages in, text files out")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vornel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vornel)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
# One package of everything installed by default (not the import library).
set(CPACK_MONOLITHIC_INSTALL ON)
# Unpacked with the system's "Extract all", the zip gives one folder named
# after it, holding the programs.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

# The installer is made only where makensis is there; the zip always.
find_program(VORNEL_MAKENSIS makensis)
set(CPACK_GENERATOR ZIP)
if(VORNEL_MAKENSIS)
  list(PREPEND CPACK_GENERATOR NSIS)
endif()
# Our own installer script (packaging/windows/NSIS.template.in): a 64-bit
# installer, per machine, with the uninstaller's own steps.
set(CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/windows ${CMAKE_MODULE_PATH})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_DISPLAY_NAME Vornel)
# The installer's name tells it from the zip.
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/package_options.cmake.in
  ${CMAKE_BINARY_DIR}/package_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_options.cmake)
include(CPack)
