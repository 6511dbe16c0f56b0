#pragma once
// Text for the Windows controls, which hold UTF-16, from and to the
// program's UTF-8 (see the text model in platform/codepage.h).

#include <string>

namespace vornel {

std::wstring Utf16FromUtf8(const std::string& text);
std::string Utf8FromUtf16(const std::wstring& text);
// The edit controls want CR LF between lines.
std::wstring WithCrLf(const std::wstring& text);

}  // namespace vornel
