#include "platform/codepage.h"

#include <windows.h>

#include <cstdlib>

#include "text/ascii.h"

namespace vornel {
namespace {

// An override from the environment (for tests and unusual set-ups), else
// the system's code page.
std::string FromEnvironment(const char* variable, UINT systemCodePage) {
  const char* value = std::getenv(variable);
  return value && *value ? value : "CP" + std::to_string(systemCodePage);
}

constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;

// The Windows code page number for an iconv name: "CP1251", "WINDOWS-1251",
// "UTF-8", "KOI8-R", "ISO-8859-5" and the like, or a bare number. 0 when
// unknown.
UINT CodePageNumber(const std::string& name) {
  const std::string upper = ToUpperAscii(name);
  static const struct {
    const char* name;
    UINT number;
  } kNamed[] = {
      {"UTF-8", CP_UTF8},       {"UTF8", CP_UTF8},         {"UTF-16LE", kUtf16Le},
      {"UTF-16BE", kUtf16Be},   {"ASCII", 20127},          {"US-ASCII", 20127},
      {"KOI8-R", 20866},        {"KOI8-U", 21866},         {"MAC-CYRILLIC", 10007},
      {"MACCYRILLIC", 10007},
  };
  for (const auto& named : kNamed)
    if (upper == named.name) return named.number;
  if (upper.rfind("ISO-8859-", 0) == 0) {
    const std::string part = upper.substr(9);
    if (part.empty() || part.size() > 2 || part.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    return 28590 + static_cast<UINT>(std::stoul(part));
  }
  std::string digits = upper;
  for (const char* prefix : {"CP", "WINDOWS-", "IBM"}) {
    if (upper.rfind(prefix, 0) == 0) digits = upper.substr(std::char_traits<char>::length(prefix));
  }
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return static_cast<UINT>(std::stoul(digits));
}

// UTF-16 bytes in either order, as the system's wide characters.
std::wstring Utf16ToWide(const std::string& text, bool bigEndian) {
  std::wstring wide;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const auto first = static_cast<unsigned char>(text[i]);
    const auto second = static_cast<unsigned char>(text[i + 1]);
    wide += static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  if (text.size() % 2 != 0) wide += L'\xFFFD';
  return wide;
}

std::string WideToUtf16(const std::wstring& wide, bool bigEndian) {
  std::string text;
  for (const wchar_t c : wide) {
    const auto high = static_cast<char>((c >> 8) & 0xFF);
    const auto low = static_cast<char>(c & 0xFF);
    text += bigEndian ? high : low;
    text += bigEndian ? low : high;
  }
  return text;
}

// Bytes in a code page to UTF-16. Bytes invalid in the source become U+FFFD.
std::wstring ToWide(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  if (codePage == kUtf16Le || codePage == kUtf16Be) return Utf16ToWide(text, codePage == kUtf16Be);
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

// UTF-16 to a code page. Characters the target cannot hold become one "?"
// each (no "best fit" look-alikes: a file name must not change into another).
std::string FromWide(std::wstring wide, UINT codePage) {
  if (wide.empty()) return {};
  if (codePage == kUtf16Le || codePage == kUtf16Be) return WideToUtf16(wide, codePage == kUtf16Be);
  const bool utf8 = codePage == CP_UTF8;
  if (!utf8) {
    // A character beyond the first 65536 is two wide characters, but one
    // character that an 8-bit code page cannot hold.
    std::wstring single;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const bool pair = i + 1 < wide.size() && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]);
      single += pair ? L'?' : wide[i];
      if (pair) ++i;
    }
    wide = std::move(single);
  }
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* replacement = utf8 ? nullptr : "?";
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, replacement, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, replacement, nullptr);
  return text;
}

bool IsAscii(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool Fits(const std::string& utf8, const std::string& codePage) {
  if (IsAscii(utf8)) return true;
  return ConvertCodePage(ConvertCodePage(utf8, "UTF-8", codePage), codePage, "UTF-8") == utf8;
}

}  // namespace

std::string AnsiCodePageName() { return FromEnvironment("VORNEL_ANSI_CODEPAGE", GetACP()); }
std::string OemCodePageName() { return FromEnvironment("VORNEL_OEM_CODEPAGE", GetOEMCP()); }

std::string ConvertCodePage(const std::string& text, const std::string& from, const std::string& to) {
  const UINT source = CodePageNumber(from);
  const UINT target = CodePageNumber(to);
  if (source == 0 || target == 0 || source == target || text.empty()) return text;
  return FromWide(ToWide(text, source), target);
}

bool FitsAnsi(const std::string& utf8) { return Fits(utf8, AnsiCodePageName()); }
bool FitsOem(const std::string& utf8) { return Fits(utf8, OemCodePageName()); }

std::string UpperCase(const std::string& utf8) {
  if (IsAscii(utf8)) return ToUpperAscii(utf8);
  std::wstring wide = ToWide(utf8, CP_UTF8);
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return FromWide(wide, CP_UTF8);
}

}  // namespace vornel
