#include "platform/codepage.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cwctype>

#include "platform/iconv_converter_posix.h"
#include "platform/system_names_posix.h"
#include "text/ascii.h"

namespace vornel {
namespace {

std::string FromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? value : LocaleCodeSet();
}

// Converts in one direction. Every input sequence that is invalid in the
// source, or that the target cannot hold, becomes one "?"; ok is false only
// when there is no such conversion (the text is returned as it is).
std::string Convert(const std::string& text, const std::string& from, const std::string& to,
                    bool* ok = nullptr) {
  if (ok) *ok = true;
  if (text.empty()) return text;
  const IconvConverter converter(from, to);
  if (!converter.Valid()) {
    if (ok) *ok = false;
    return text;
  }
  return converter.WithReplacements(text);
}

// Upper case of one character. The C library knows it in a locale with wide
// characters; Latin-1, Cyrillic and Greek are folded here too so that the result
// does not depend on the locale the program was started in.
std::uint32_t UpperCodePoint(std::uint32_t code) {
  const auto upper = static_cast<std::uint32_t>(std::towupper(static_cast<wint_t>(code)));
  if (upper != code) return upper;
  if (code >= 'a' && code <= 'z') return code - 0x20;
  if (code >= 0xE0 && code <= 0xFE && code != 0xF7) return code - 0x20;
  if (code >= 0x430 && code <= 0x44F) return code - 0x20;
  if (code >= 0x450 && code <= 0x45F) return code - 0x50;
  if (code == 0x3C2) return 0x3A3;  // final sigma
  if (code >= 0x3B1 && code <= 0x3C9) return code - 0x20;
  return code;
}

// Whether a UTF-8 text comes back whole from the code page.
bool Fits(const std::string& utf8, const std::string& codePage) {
  if (IsAscii(utf8) || EqualIgnoringAsciiCase(codePage, "UTF-8")) return true;
  bool ok = true;
  const std::string there = Convert(utf8, "UTF-8", codePage, &ok);
  return ok && Convert(there, codePage, "UTF-8") == utf8;
}

}  // namespace

std::string AnsiCodePageName() { return FromEnvironment("VORNEL_ANSI_CODEPAGE"); }
std::string OemCodePageName() { return FromEnvironment("VORNEL_OEM_CODEPAGE"); }

std::string ConvertCodePage(const std::string& text, const std::string& from, const std::string& to) {
  if (EqualIgnoringAsciiCase(from, to)) return text;
  return Convert(text, from, to);
}

bool FitsAnsi(const std::string& utf8) { return Fits(utf8, AnsiCodePageName()); }
bool FitsOem(const std::string& utf8) { return Fits(utf8, OemCodePageName()); }

std::string UpperCase(const std::string& utf8) {
  // Plain ASCII, the common case, needs no conversion.
  if (IsAscii(utf8)) return ToUpperAscii(utf8);
  // Through wide characters so that letters beyond ASCII (Cyrillic) fold too.
  bool ok = true;
  const std::string wide = Convert(utf8, "UTF-8", "UTF-32LE", &ok);
  if (!ok || wide.size() % 4 != 0) return ToUpperAscii(utf8);
  std::string folded = wide;
  for (std::size_t i = 0; i + 3 < folded.size(); i += 4) {
    std::uint32_t code = static_cast<unsigned char>(folded[i]) |
                         static_cast<unsigned char>(folded[i + 1]) << 8 |
                         static_cast<unsigned char>(folded[i + 2]) << 16 |
                         static_cast<std::uint32_t>(static_cast<unsigned char>(folded[i + 3])) << 24;
    code = UpperCodePoint(code);
    for (int b = 0; b < 4; ++b) folded[i + b] = static_cast<char>((code >> (8 * b)) & 0xFF);
  }
  return Convert(folded, "UTF-32LE", "UTF-8");
}

}  // namespace vornel
