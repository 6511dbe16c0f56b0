#pragma once
// Letter case and blanks of plain ASCII. Bytes beyond ASCII (letters of a
// code page, parts of UTF-8 sequences) stay as they are whatever the locale,
// so these suit names, keys and markup that are ASCII by their format. For
// the letter case of a user's text as Windows folds it, see UpperCase
// in platform/codepage.h.

#include <string>
#include <string_view>

namespace vornel {

// The blanks that C's isspace knows in the "C" locale.
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\v\f\r";

bool IsAsciiLetter(char c);
char ToUpperAscii(char c);
char ToLowerAscii(char c);
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// The blanks of HTML and CSS: the ASCII white space but the vertical tab.
inline constexpr std::string_view kHtmlWhiteSpace = " \t\n\f\r";

bool IsAsciiWhiteSpace(char c);
// True when every byte of the text is below 0x80.
bool IsAscii(std::string_view text);
bool IsHtmlWhiteSpace(char c);
// The text without the characters of `blanks` at its start and its end.
std::string_view TrimAscii(std::string_view text, std::string_view blanks = kAsciiWhiteSpace);

}  // namespace vornel
