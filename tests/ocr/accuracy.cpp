#include "tests/ocr/accuracy.h"

#include <algorithm>
#include <vector>

namespace vornel::test {
namespace {

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= utf8.size())) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += point;
    i += extra + 1;
  }
  return out;
}

bool IsWordCharacter(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0x0400 && c <= 0x04FF);
}

char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 80;  // Ѐ..Џ, Ё among them
  return c;
}

std::u32string Words(const std::string& utf8) {
  std::u32string words;
  bool inWord = false;
  for (const char32_t c : Decode(utf8)) {
    if (IsWordCharacter(c)) {
      if (!inWord && !words.empty()) words += U' ';
      words += Lower(c);
      inWord = true;
    } else {
      inWord = false;
    }
  }
  return words;
}

}  // namespace

double CharacterAccuracy(const std::string& expectedUtf8, const std::string& actualUtf8) {
  const std::u32string expected = Words(expectedUtf8);
  const std::u32string actual = Words(actualUtf8);
  if (expected.empty()) return 100.0;
  std::vector<std::size_t> previous(actual.size() + 1, 0);
  std::vector<std::size_t> current(actual.size() + 1, 0);
  for (const char32_t c : expected) {
    for (std::size_t j = 1; j <= actual.size(); ++j) {
      current[j] = c == actual[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
    }
    std::swap(previous, current);
  }
  // Characters the text added beyond the expected ones cost as well.
  const std::size_t matched = previous[actual.size()];
  const std::size_t errors = (expected.size() - matched) + (actual.size() - matched);
  return 100.0 * (1.0 - static_cast<double>(std::min(errors, expected.size())) / static_cast<double>(expected.size()));
}

}  // namespace vornel::test
