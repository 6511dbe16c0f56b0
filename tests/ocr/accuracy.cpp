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
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= utf8.size())) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out += ok ? cp : U'\uFFFD';
    i += ok ? extra + 1 : 1;
  }
  return out;
}

bool IsWordChar(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0x0400 && c <= 0x04FF);
}

char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 80;  // Ѐ..Џ, Ё among them
  return c;
}

}  // namespace

std::vector<std::u32string> WordsOf(const std::string& utf8) {
  std::vector<std::u32string> words;
  std::u32string word;
  for (char32_t c : Decode(utf8)) {
    if (IsWordChar(c)) {
      word += Lower(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

namespace {

// The length of the longest common subsequence of two sequences: how many
// items of expected stand in the same order in actual.
template <typename Sequence>
std::size_t InOrder(const Sequence& expected, const Sequence& actual) {
  std::vector<std::size_t> previous(actual.size() + 1, 0);
  std::vector<std::size_t> current(actual.size() + 1, 0);
  for (const auto& item : expected) {
    for (std::size_t j = 1; j <= actual.size(); ++j) {
      current[j] = item == actual[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
    }
    std::swap(previous, current);
  }
  return previous[actual.size()];
}

// The words of a text with one blank between them.
std::u32string Words(const std::string& utf8) {
  std::u32string joined;
  for (const std::u32string& word : WordsOf(utf8)) {
    if (!joined.empty()) joined += U' ';
    joined += word;
  }
  return joined;
}

}  // namespace

std::size_t MatchedWords(const std::vector<std::u32string>& expected, const std::vector<std::u32string>& actual) {
  return InOrder(expected, actual);
}

double CharacterAccuracy(const std::string& expectedUtf8, const std::string& actualUtf8) {
  const std::u32string expected = Words(expectedUtf8);
  const std::u32string actual = Words(actualUtf8);
  if (expected.empty()) return 100.0;
  // Characters the text added beyond the expected ones cost as well.
  const std::size_t matched = InOrder(expected, actual);
  const std::size_t errors = (expected.size() - matched) + (actual.size() - matched);
  return 100.0 * (1.0 - static_cast<double>(std::min(errors, expected.size())) / static_cast<double>(expected.size()));
}

}  // namespace vornel::test
