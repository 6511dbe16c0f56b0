#pragma once
// The stored form of a password: the password sealed under a secret key
// (platform/data_protection.h), written as text. The form is the marker
// "vornel-protected:1:" followed by the standard base64 (with padding) of the
// sealed bytes. The "1" names this layout, so that another one can be told
// apart later.

#include <optional>
#include <string>

namespace vornel {

inline constexpr const char* kProtectedPasswordMarker = "vornel-protected:1:";

// Bytes in a key.
std::size_t PasswordKeySize();
// A new random key; nothing when the library cannot be initialised.
std::optional<std::string> NewPasswordKey();

// True when value starts with the marker.
bool IsProtectedPassword(const std::string& value);
// The protected form of password under key. Each call gives a different
// text, because the nonce is random. Nothing when key is not
// PasswordKeySize() bytes or the library cannot be initialised.
std::optional<std::string> ProtectPassword(const std::string& password, const std::string& key);
// The password in a protected form; nothing when value lacks the marker, is
// not valid base64, was changed, or was protected under another key.
std::optional<std::string> UnprotectPassword(const std::string& value, const std::string& key);

}  // namespace vornel
