#include "settings/password_protection.h"

#include <sodium.h>

#include <vector>

namespace vornel {
namespace {

// libsodium must be initialised once before any other call.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL;

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::size_t PasswordKeySize() { return crypto_secretbox_KEYBYTES; }

std::optional<std::string> NewPasswordKey() {
  if (!SodiumReady()) return std::nullopt;
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  return key;
}

bool IsProtectedForm(const std::string& value) {
  return value.starts_with(kProtectedPasswordMarker);
}

std::optional<std::string> ProtectPassword(const std::string& password, const std::string& key) {
  if (!SodiumReady() || key.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    password.size());
  unsigned char* nonce = sealed.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, Bytes(password), password.size(),
                        nonce, Bytes(key));

  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), kBase64Variant), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), kBase64Variant);
  text.resize(text.size() - 1);  // the terminating NUL
  return kProtectedPasswordMarker + text;
}

std::optional<std::string> UnprotectPassword(const std::string& value, const std::string& key) {
  if (!SodiumReady() || !IsProtectedForm(value) || key.size() != crypto_secretbox_KEYBYTES) {
    return std::nullopt;
  }
  const std::string text = value.substr(std::char_traits<char>::length(kProtectedPasswordMarker));

  std::vector<unsigned char> sealed(text.size());
  std::size_t sealedSize = 0;
  const char* end = nullptr;
  if (sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr,
                        &sealedSize, &end, kBase64Variant) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (sealedSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;

  const unsigned char* nonce = sealed.data();
  const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
  const std::size_t boxSize = sealedSize - crypto_secretbox_NONCEBYTES;
  std::string password(boxSize - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()), box, boxSize,
                                 nonce, Bytes(key)) != 0) {
    return std::nullopt;
  }
  return password;
}

}  // namespace vornel
