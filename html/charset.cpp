#include "html/charset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "text/ascii.h"
#include "text/utf16.h"
#include "platform/codepage.h"

namespace vornel {
namespace {

// Browsers read at least this much of a page for a <meta> declaration, and
// go on further while they are still in the head.
constexpr std::size_t kPrescanBytes = 1024;

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return at <= text.size() && EqualIgnoringAsciiCase(text.substr(at, prefix.size()), prefix);
}

struct Attribute {
  std::string name;
  std::string value;
};

// Reads one attribute of a tag the way the byte-stream prescan does; false
// at the end of the tag or of the data.
bool NextAttribute(std::string_view data, std::size_t& pos, Attribute& attribute) {
  while (pos < data.size() && (IsHtmlWhiteSpace(data[pos]) || data[pos] == '/')) ++pos;
  if (pos >= data.size() || data[pos] == '>') return false;
  attribute = {};
  for (;;) {
    if (pos >= data.size()) return false;
    const char c = data[pos];
    if (c == '=' && !attribute.name.empty()) break;
    if (IsHtmlWhiteSpace(c)) {
      while (pos < data.size() && IsHtmlWhiteSpace(data[pos])) ++pos;
      if (pos >= data.size()) return false;
      if (data[pos] != '=') return true;
      break;
    }
    if (c == '/' || c == '>') return true;
    attribute.name += ToLowerAscii(c);
    ++pos;
  }
  ++pos;  // the '='
  while (pos < data.size() && IsHtmlWhiteSpace(data[pos])) ++pos;
  if (pos >= data.size()) return false;
  if (data[pos] == '"' || data[pos] == '\'') {
    const char quote = data[pos++];
    const std::size_t end = data.find(quote, pos);
    if (end == std::string_view::npos) return false;
    for (std::size_t i = pos; i < end; ++i) attribute.value += ToLowerAscii(data[i]);
    pos = end + 1;
    return true;
  }
  while (pos < data.size() && !IsHtmlWhiteSpace(data[pos]) && data[pos] != '>')
    attribute.value += ToLowerAscii(data[pos++]);
  return true;
}

// "text/html; charset=windows-1251" -> "windows-1251".
std::string CharsetFromContent(std::string_view content) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = content.find("charset", pos);
    if (at == std::string_view::npos) return {};
    pos = at + 7;
    while (pos < content.size() && IsHtmlWhiteSpace(content[pos])) ++pos;
    if (pos < content.size() && content[pos] == '=') break;
  }
  ++pos;
  while (pos < content.size() && IsHtmlWhiteSpace(content[pos])) ++pos;
  if (pos >= content.size()) return {};
  if (content[pos] == '"' || content[pos] == '\'') {
    const char quote = content[pos++];
    const std::size_t end = content.find(quote, pos);
    if (end == std::string_view::npos) return {};
    return std::string(content.substr(pos, end - pos));
  }
  std::size_t end = pos;
  while (end < content.size() && !IsHtmlWhiteSpace(content[end]) && content[end] != ';') ++end;
  return std::string(content.substr(pos, end - pos));
}

// The charset a <meta> tag declares, or empty.
std::string MetaCharset(std::string_view data, std::size_t& pos) {
  bool gotPragma = false;
  int needPragma = -1;  // -1 unknown, 0 no, 1 yes
  std::string charset;
  std::string seen = " ";
  Attribute attribute;
  while (NextAttribute(data, pos, attribute)) {
    if (seen.find(" " + attribute.name + " ") != std::string::npos) continue;
    seen += attribute.name + " ";
    if (attribute.name == "http-equiv") {
      if (attribute.value == "content-type") gotPragma = true;
    } else if (attribute.name == "content") {
      const std::string label = CharsetFromContent(attribute.value);
      if (!label.empty() && charset.empty()) {
        charset = label;
        needPragma = 1;
      }
    } else if (attribute.name == "charset") {
      charset = attribute.value;
      needPragma = 0;
    }
  }
  if (needPragma == -1 || (needPragma == 1 && !gotPragma)) return {};
  std::string name = CharsetFromLabel(charset);
  // A page that says UTF-16 in ASCII bytes cannot be UTF-16.
  if (name == "UTF-16LE" || name == "UTF-16BE") name = "UTF-8";
  return name;
}

// Elements that may stand in a head; the prescan goes on past its first
// kilobyte only while it meets these.
bool IsHeadTag(std::string_view name) {
  static constexpr std::array<std::string_view, 11> kHead = {
      "html", "head", "meta", "title", "link", "style", "script", "base", "noscript", "template", "object"};
  for (auto tag : kHead)
    if (tag == name) return true;
  return false;
}

// The prescan of a byte stream for a character-set declaration.
std::string Prescan(std::string_view data) {
  std::size_t pos = 0;
  bool inHead = true;
  while (pos < data.size()) {
    // Past the first kilobyte only a head still being read keeps the scan going.
    if (pos >= kPrescanBytes && !inHead) break;
    if (data[pos] != '<') {
      ++pos;
      continue;
    }
    if (data.compare(pos, 4, "<!--") == 0) {
      const std::size_t end = data.find("-->", pos + 2);
      if (end == std::string_view::npos) return {};
      pos = end + 3;
      continue;
    }
    if (StartsWithNoCase(data, pos, "<meta") && pos + 5 < data.size() &&
        (IsHtmlWhiteSpace(data[pos + 5]) || data[pos + 5] == '/')) {
      pos += 5;
      const std::string charset = MetaCharset(data, pos);
      if (!charset.empty()) return charset;
      continue;
    }
    const bool closing = pos + 1 < data.size() && data[pos + 1] == '/';
    const std::size_t nameAt = pos + (closing ? 2 : 1);
    if (nameAt < data.size() && IsAsciiLetter(data[nameAt])) {
      std::size_t end = nameAt;
      std::string name;
      while (end < data.size() && !IsHtmlWhiteSpace(data[end]) && data[end] != '>' && data[end] != '/')
        name += ToLowerAscii(data[end++]);
      pos = end;
      Attribute attribute;
      while (NextAttribute(data, pos, attribute)) {
      }
      if (!closing && !IsHeadTag(name)) inHead = false;
      continue;
    }
    if (data.compare(pos, 2, "<!") == 0 || data.compare(pos, 2, "</") == 0 || data.compare(pos, 2, "<?") == 0) {
      const std::size_t end = data.find('>', pos);
      if (end == std::string_view::npos) return {};
      pos = end + 1;
      continue;
    }
    ++pos;
  }
  return {};
}

// A page in UTF-16 without a mark that starts with other characters than
// two ASCII ones (a Cyrillic word, say) still shows itself by its NULs:
// every ASCII character of its markup and its blanks has one, always on the
// same side of the pair, while an 8-bit page has none or few on either side.
// The first kilobytes decide; a tenth of the pairs must carry a NUL on the
// one side and hardly any on the other.
std::string Utf16ByItsNuls(std::string_view bytes) {
  constexpr std::size_t kSampleBytes = 4096;
  const std::size_t sample = std::min(bytes.size(), kSampleBytes) & ~std::size_t{1};
  std::size_t evenNuls = 0;
  std::size_t oddNuls = 0;
  for (std::size_t i = 0; i < sample; i += 2) {
    evenNuls += bytes[i] == '\0';
    oddNuls += bytes[i + 1] == '\0';
  }
  const std::size_t pairs = sample / 2;
  auto oneSided = [pairs](std::size_t here, std::size_t there) {
    return here >= 4 && here * 10 >= pairs && there * 16 <= here;
  };
  if (oneSided(oddNuls, evenNuls)) return "UTF-16LE";
  if (oneSided(evenNuls, oddNuls)) return "UTF-16BE";
  return {};
}

}  // namespace

std::string CharsetFromLabel(const std::string& label) {
  struct Entry {
    const char* labels;  // blank-separated, each followed by a blank
    const char* iconvName;
  };
  static constexpr Entry kEntries[] = {
      {"unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8 ", "UTF-8"},
      {"cp1251 windows-1251 x-cp1251 ", "CP1251"},
      {"cskoi8r koi koi8 koi8-r koi8_r ", "KOI8-R"},
      {"koi8-ru koi8-u ", "KOI8-U"},
      {"866 cp866 csibm866 ibm866 ", "CP866"},
      {"csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988 ",
       "ISO-8859-5"},
      {"x-mac-cyrillic x-mac-ukrainian ", "MAC-CYRILLIC"},
      {"ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
       "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 ",
       "CP1252"},
      {"cp1250 windows-1250 x-cp1250 ", "CP1250"},
      {"cp1253 windows-1253 x-cp1253 ", "CP1253"},
      {"cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
       "windows-1254 x-cp1254 ",
       "CP1254"},
      {"cp1255 windows-1255 x-cp1255 ", "CP1255"},
      {"cp1256 windows-1256 x-cp1256 ", "CP1256"},
      {"cp1257 windows-1257 x-cp1257 ", "CP1257"},
      {"cp1258 windows-1258 x-cp1258 ", "CP1258"},
      {"csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2 ",
       "ISO-8859-2"},
      {"csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9 ", "ISO-8859-15"},
      {"unicodefffe utf-16be ", "UTF-16BE"},
      {"csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le ", "UTF-16LE"},
      {"x-user-defined ", "CP1252"},
  };
  const std::string key = ToLowerAscii(TrimAscii(label, kHtmlWhiteSpace));
  if (key.empty() || key.find(' ') != std::string::npos) return {};
  const std::string needle = key + " ";
  for (const auto& entry : kEntries) {
    const std::string_view labels = entry.labels;
    for (std::size_t at = labels.find(needle); at != std::string_view::npos; at = labels.find(needle, at + 1))
      if (at == 0 || labels[at - 1] == ' ') return entry.iconvName;
  }
  return {};
}

std::string DeclaredHtmlCharset(const std::string& bytes, std::size_t* bomLength) {
  if (bomLength) *bomLength = 0;
  struct Bom {
    std::string_view bytes;
    const char* name;
  };
  static constexpr Bom kBoms[] = {
      {"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};
  for (const auto& bom : kBoms) {
    if (bytes.compare(0, bom.bytes.size(), bom.bytes) == 0) {
      if (bomLength) *bomLength = bom.bytes.size();
      return bom.name;
    }
  }
  // Without a mark a page in UTF-16 shows itself by the NULs of its ASCII
  // characters; a prescan of its bytes would find nothing.
  if (const std::string utf16 = Utf16Encoding(bytes); !utf16.empty()) return utf16;
  if (std::string utf16 = Utf16ByItsNuls(bytes); !utf16.empty()) return utf16;
  return Prescan(bytes);
}

namespace {

std::string HtmlToUtf8InCharset(const std::string& bytes, const std::string& charset) {
  return charset.empty() ? AnsiToUtf8(bytes) : ConvertCodePage(bytes, charset, "UTF-8");
}

}  // namespace

std::string HtmlToUtf8(const std::string& bytes) {
  std::size_t bomLength = 0;
  const std::string charset = DeclaredHtmlCharset(bytes, &bomLength);
  // Only a page with a byte-order mark is copied without it first.
  if (bomLength > 0) return HtmlToUtf8InCharset(bytes.substr(bomLength), charset);
  return HtmlToUtf8InCharset(bytes, charset);
}

}  // namespace vornel
