#pragma once
// How much of a known text a recognised text holds, letter by letter.

#include <string>

namespace vornel::test {

// The share (0 to 100) of the expected text's characters found, in order,
// in the actual text (longest common subsequence), so that a dropped, added
// or misread character each costs one. Both texts are compared as their
// words (runs of Latin or Cyrillic letters and digits) in lower case with
// one blank between them: layout and punctuation do not count.
double CharacterAccuracy(const std::string& expectedUtf8, const std::string& actualUtf8);

}  // namespace vornel::test
