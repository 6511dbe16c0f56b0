/*
 * Tells UTF-16 byte order from a byte-order mark or from NULs beside ASCII bytes, and counts the
 * UTF-16 units of UTF-8 text by reading each sequence's length from its lead byte.
 */
#include "text/utf16.h"

namespace vornel {

std::string Utf16Encoding(const std::string& bytes) {
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  // Without a mark, two characters (four bytes) are tested, so any shorter text is never taken for
  // UTF-16.
  if (bytes.size() < 4) return {};
  auto ascii = [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; };
  if (ascii(bytes[0]) && bytes[1] == '\0' && ascii(bytes[2]) && bytes[3] == '\0') return "UTF-16LE";
  if (bytes[0] == '\0' && ascii(bytes[1]) && bytes[2] == '\0' && ascii(bytes[3])) return "UTF-16BE";
  return {};
}

std::size_t Utf16Length(const std::string& text) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length =
        lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                       : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    bool wellFormed = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k)
      wellFormed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    // A bad lead byte or a cut-short sequence costs one unit, and only that byte is skipped, so
    // each stray continuation byte counts as one unit on its own.
    if (!wellFormed) {
      ++units;
      ++i;
      continue;
    }
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace vornel
