#include "platform/random.h"

#include <sodium.h>

namespace vornel {

std::vector<unsigned char> RandomBytes(std::size_t byteCount) {
  // sodium_init is idempotent and only fails when no random source exists.
  if (sodium_init() < 0) return {};
  std::vector<unsigned char> bytes(byteCount);
  randombytes_buf(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace vornel
