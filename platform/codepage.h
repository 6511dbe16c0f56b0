#pragma once
// The text model, one rule on both systems.
//
// Text inside the program is UTF-8, always: source literals, paths, log
// lines, settings values, page text. The platform layer converts at the edge
// and nowhere else:
// - Windows: the wide (...W) calls for every file name, process, shell,
//   registry and window call (see platform/wide_win32.h); a console gets its
//   own code page or the wide console call; a path of any length goes to the
//   system with the "\\?\" prefix.
// - The program's own files keep their encodings on disk and are converted
//   when read and written: "ops.txt", "Flag.txt", "OldAssosHtm.txt",
//   "defass.txt", "NameForm.txt" in the ANSI code page (files/text_files.h);
//   the batch files in the OEM code page. A page's text file (NAME.txt) is in
//   the ANSI code page, "?" for what it cannot hold, unless the settings
//   choose UTF-8 with a byte-order mark for every text (TextEncoding).
// - Linux: the ANSI and OEM code pages are the locale's character set, which
//   the window and the terminal are converted to and from as well.
// - Linux names: a file name is bytes in the locale's character set on disk,
//   converted at every system call (platform/system_names_posix.h).
// Here the ANSI and OEM code pages are the system's (on Linux the locale's
// character set) unless the environment variables VORNEL_ANSI_CODEPAGE /
// VORNEL_OEM_CODEPAGE name an iconv code page (for example CP1251 and CP866).

#include <string>

namespace vornel {

std::string AnsiCodePageName();
std::string OemCodePageName();

// Converts between two iconv code pages. Characters the target cannot hold
// become its replacement character ("?"); bytes invalid in the source become
// "?" too. Same length is not promised for multi-byte code pages.
std::string ConvertCodePage(const std::string& text, const std::string& from, const std::string& to);

std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
std::string OemToUtf8(const std::string& oem);
std::string Utf8ToOem(const std::string& utf8);
// Whether every character of a UTF-8 text has its place in the code page.
bool FitsAnsi(const std::string& utf8);
bool FitsOem(const std::string& utf8);
// Upper case of a UTF-8 text, letters beyond ASCII included (for the
// case-insensitive comparisons of names and keys).
std::string UpperCase(const std::string& utf8);

}  // namespace vornel
