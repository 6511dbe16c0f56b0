#pragma once
// Telling a text in UTF-16 from an 8-bit one by its first bytes, and how
// many UTF-16 units a UTF-8 text takes.

#include <string>

namespace vornel {

// "UTF-16LE" or "UTF-16BE" for a text in UTF-16: from its byte-order mark,
// or without one when its first two characters are ASCII written in UTF-16
// (a NUL beside each byte, as in "<\0h\0"); empty for any other text. An
// 8-bit text holds no NUL, so it is never taken for UTF-16.
std::string Utf16Encoding(const std::string& bytes);

// Number of UTF-16 units the UTF-8 text needs: two for a character beyond
// the basic plane, one for any other, and one for each byte that starts no
// well-formed sequence (it stands for a replacement character, as in a
// Windows conversion).
std::size_t Utf16Length(const std::string& text);

}  // namespace vornel
