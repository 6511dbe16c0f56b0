/*
 * Fills the buffer from BCrypt's system-preferred generator; any nonzero status yields an empty
 * vector instead of the bytes.
 */
#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

namespace vornel {

std::vector<unsigned char> RandomBytes(std::size_t byteCount) {
  std::vector<unsigned char> bytes(byteCount);
  if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return {};
  }
  return bytes;
}

}  // namespace vornel
