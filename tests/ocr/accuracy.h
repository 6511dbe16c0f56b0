#pragma once
// How much of a known text a recognised text holds, word by word or letter
// by letter.

#include <cstddef>
#include <string>
#include <vector>

namespace vornel::test {

// Words of a text for comparison: runs of letters and digits (Latin and
// Cyrillic), in lower case; punctuation and blanks separate them.
std::vector<std::u32string> WordsOf(const std::string& utf8);

// Words of expected found in the same order in actual (longest common
// subsequence), so that a dropped, added or misread word each costs one.
std::size_t MatchedWords(const std::vector<std::u32string>& expected, const std::vector<std::u32string>& actual);

// The share (0 to 100) of the expected text's characters found, in order,
// in the actual text (longest common subsequence), so that a dropped, added
// or misread character each costs one. Both texts are compared as their
// words (runs of Latin or Cyrillic letters and digits) in lower case with
// one blank between them: layout and punctuation do not count.
double CharacterAccuracy(const std::string& expectedUtf8, const std::string& actualUtf8);

}  // namespace vornel::test
