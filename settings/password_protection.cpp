/*
 * Converts a password to its stored text and back. ProtectPassword seals the password under the
 * key and appends the base64 of the sealed bytes to the marker. UnprotectPassword checks the
 * marker, decodes strictly and opens the sealed bytes; any failed step gives nothing.
 */
#include "settings/password_protection.h"

#include "platform/data_protection.h"

#include <cstdint>

namespace vornel {
namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with padding.
std::string Base64Encode(const std::string& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The last group may hold one or two bytes; the missing ones enter the group as zero bits.
    const std::size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group <<= 8;
      if (k < count) group |= static_cast<unsigned char>(bytes[i + k]);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // count + 1 characters carry data and the rest are "=": "M" gives "TQ==".
      text += k <= count ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return text;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // -1 marks any character outside the alphabet, including "=" where padding is not allowed.
  return -1;
}

// Strict: whole groups of four, padding only at the end, no other
// characters, and the bits that padding leaves over are zero.
std::optional<std::string> Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::size_t padding = 0;
    // Padding is looked for only in the last group; an "=" anywhere else fails in Base64Value.
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int value = 0;
      if (k < 4 - padding) {
        value = Base64Value(text[i + k]);
        if (value < 0) return std::nullopt;
      }
      // Padded positions shift in zero bits, so the group still holds 24 bits.
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    // Nonzero leftover bits make a second spelling of the same bytes, which is refused: "TR=="
    // fails where "TQ==" gives "M".
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
      return std::nullopt;
    }
    for (std::size_t k = 0; k < 3 - padding; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
  }
  return bytes;
}

}  // namespace

std::size_t PasswordKeySize() { return SealKeySize(); }

std::optional<std::string> NewPasswordKey() { return NewSealKey(); }

bool IsProtectedPassword(const std::string& value) {
  return value.starts_with(kProtectedPasswordMarker);
}

std::optional<std::string> ProtectPassword(const std::string& password, const std::string& key) {
  const auto sealed = SealBytes(password, key);
  if (!sealed) return std::nullopt;
  return kProtectedPasswordMarker + Base64Encode(*sealed);
}

std::optional<std::string> UnprotectPassword(const std::string& value, const std::string& key) {
  if (!IsProtectedPassword(value)) return std::nullopt;
  // Only the text after the marker is base64.
  const auto sealed =
      Base64Decode(value.substr(std::char_traits<char>::length(kProtectedPasswordMarker)));
  if (!sealed) return std::nullopt;
  return OpenSealedBytes(*sealed, key);
}

}  // namespace vornel
