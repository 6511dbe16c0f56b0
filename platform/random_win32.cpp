#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

namespace vornel {

std::string RandomHex(std::size_t byteCount) {
  std::vector<unsigned char> bytes(byteCount);
  if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace vornel
