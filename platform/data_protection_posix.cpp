/*
 * Seals secrets with libsodium's secretbox. A sealed form is a fresh random nonce followed by the
 * authenticated box, so it is the nonce, the tag and the plaintext long. Each entry point returns
 * nothing when libsodium failed to initialise.
 */
#include "platform/data_protection.h"

#include <sodium.h>

namespace vornel {
namespace {

// libsodium must be initialised once before any other call.
bool SodiumReady() {
  // The function-local static runs sodium_init once, on first use, and keeps its result for every
  // later call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

}  // namespace

std::size_t SealKeySize() { return crypto_secretbox_KEYBYTES; }

std::optional<std::string> NewSealKey() {
  if (!SodiumReady()) return std::nullopt;
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  return key;
}

std::optional<std::string> SealBytes(const std::string& bytes, const std::string& key) {
  if (!SodiumReady() || key.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + bytes.size(), '\0');
  unsigned char* nonce = Bytes(sealed);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  // The box is written into sealed right after the nonce, so the nonce bytes serve as both input
  // and stored prefix.
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, Bytes(bytes), bytes.size(), nonce,
                        Bytes(key));
  return sealed;
}

std::optional<std::string> OpenSealedBytes(const std::string& sealed, const std::string& key) {
  if (!SodiumReady() || key.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
  // Anything shorter than a nonce and a tag cannot be a sealed form, and the size arithmetic below
  // would underflow.
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const unsigned char* nonce = Bytes(sealed);
  const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
  const std::size_t boxSize = sealed.size() - crypto_secretbox_NONCEBYTES;
  std::string bytes(boxSize - crypto_secretbox_MACBYTES, '\0');
  // A failed tag check, from changed bytes or another key, gives nothing, never partly opened
  // bytes.
  if (crypto_secretbox_open_easy(Bytes(bytes), box, boxSize, nonce, Bytes(key)) != 0) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace vornel
