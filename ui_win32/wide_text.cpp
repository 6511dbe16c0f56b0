/*
 * Converts between the program's UTF-8 and the controls' UTF-16, and gives edit controls CR LF
 * line breaks.
 */
#include "ui_win32/wide_text.h"

#include "platform/wide_win32.h"

namespace vornel {

std::wstring Utf16FromUtf8(const std::string& text) { return Wide(text); }

std::string Utf8FromUtf16(const std::wstring& text) { return Utf8(text); }

std::wstring WithCrLf(const std::wstring& text) {
  std::wstring lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a bare LF gains a CR: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) lines += L'\r';
    lines += text[i];
  }
  return lines;
}

}  // namespace vornel
