#pragma once
// The program's 8-bit text is in the ANSI code page; batch files are in the
// OEM code page. Here both are the locale's character set unless the
// environment variables VORNEL_ANSI_CODEPAGE / VORNEL_OEM_CODEPAGE name an
// iconv code page (for example CP1251 and CP866).

#include <string>

namespace vornel {

std::string AnsiCodePageName();
std::string OemCodePageName();

// Converts between two iconv code pages. Characters the target cannot hold
// become its replacement character ("?"); bytes invalid in the source become
// "?" too. Same length is not promised for multi-byte code pages.
std::string ConvertCodePage(const std::string& text, const std::string& from, const std::string& to);

std::string AnsiToOem(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
// Upper case in the ANSI code page (for case-insensitive comparisons).
std::string AnsiUpperCase(const std::string& text);

}  // namespace vornel
