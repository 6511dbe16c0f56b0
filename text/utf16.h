#pragma once
// Telling a text in UTF-16 from an 8-bit one by its first bytes.

#include <string>

namespace vornel {

// "UTF-16LE" or "UTF-16BE" for a text in UTF-16: from its byte-order mark,
// or without one when its first two characters are ASCII written in UTF-16
// (a NUL beside each byte, as in "<\0h\0"); empty for any other text. An
// 8-bit text holds no NUL, so it is never taken for UTF-16.
std::string Utf16Encoding(const std::string& bytes);

}  // namespace vornel
