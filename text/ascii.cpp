/*
 * Folds letter case, compares, classifies and trims text byte by byte over ASCII only; each byte
 * at or above 0x80 passes through unchanged, so UTF-8 sequences and code-page letters stay intact.
 */
#include "text/ascii.h"

namespace vornel {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The shift by 'A' - 'a' holds because each ASCII letter range is contiguous.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToUpperAscii(c);
  return upper;
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToLowerAscii(c);
  return lower;
}

// Each byte folds on its own, so texts of different lengths can never match.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

bool IsAsciiWhiteSpace(char c) { return kAsciiWhiteSpace.find(c) != std::string_view::npos; }

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsHtmlWhiteSpace(char c) { return kHtmlWhiteSpace.find(c) != std::string_view::npos; }

std::string_view TrimAscii(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  // Empty or all-blank text gives an empty view; otherwise "  ab " gives first 2, last 3, so "ab".
  // The result points into the caller's text.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace vornel
