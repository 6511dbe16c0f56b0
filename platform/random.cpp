/*
 * Formats random bytes as hex digits, the high half of each byte first.
 */
#include "platform/random.h"

namespace vornel {

std::string RandomHex(std::size_t byteCount) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : RandomBytes(byteCount)) {
    // Byte 0x3C gives '3' then 'c'; an empty RandomBytes result gives empty text.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace vornel
