#pragma once
// Sealing a small secret (the stored password) so that only the holder of a
// key can open it again, and a change to the sealed bytes is noticed. On
// Linux: libsodium's secretbox (XSalsa20-Poly1305) under the key, the sealed
// form being a random 24-byte nonce followed by the box. On Windows: the
// current user's data-protection key (CryptProtectData), with the key as
// additional entropy, so a value sealed on one system does not open on
// another.

#include <cstddef>
#include <optional>
#include <string>

namespace vornel {

// Bytes in a key.
std::size_t SealKeySize();
// A new random key; nothing when no random source is available.
std::optional<std::string> NewSealKey();

// The sealed form of bytes under key (binary). Each call gives different
// bytes. Nothing when key is not SealKeySize() bytes or the system refuses.
std::optional<std::string> SealBytes(const std::string& bytes, const std::string& key);
// The bytes in a sealed form; nothing when it was changed, cut short, or
// sealed under another key (or, on Windows, for another user or system).
std::optional<std::string> OpenSealedBytes(const std::string& sealed, const std::string& key);

}  // namespace vornel
