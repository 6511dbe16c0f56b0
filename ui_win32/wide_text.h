#pragma once
// Text for the Windows controls, which hold UTF-16: from the layout
// table's UTF-8 and from and to the program's 8-bit ANSI text.

#include <string>

namespace vornel {

std::wstring Utf16FromUtf8(const std::string& text);
std::wstring Utf16FromAnsi(const std::string& text);
std::string AnsiFromUtf16(const std::wstring& text);
// The edit controls want CR LF between lines.
std::wstring WithCrLf(const std::wstring& text);

}  // namespace vornel
