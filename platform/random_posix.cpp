#include "platform/random.h"

#include <sodium.h>

#include <vector>

namespace vornel {

std::string RandomHex(std::size_t byteCount) {
  // sodium_init is idempotent and only fails when no random source exists.
  if (sodium_init() < 0) return {};
  std::vector<unsigned char> bytes(byteCount);
  randombytes_buf(bytes.data(), bytes.size());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace vornel
