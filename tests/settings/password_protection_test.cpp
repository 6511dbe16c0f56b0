/*
 * Tests ProtectPassword and UnprotectPassword as a pair, with keys from NewPasswordKey. Each
 * password round-trips through one line of text that starts with the marker. Two sealings of the
 * same password differ. Altered or malformed text, another key or a key of the wrong size gives
 * nullopt.
 */
#include "settings/password_protection.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

// A failed NewPasswordKey is recorded through EXPECT rather than ASSERT, so the calling test keeps
// running.
std::string Key() {
  auto key = NewPasswordKey();
  EXPECT_TRUE(key.has_value());
  return key.value_or("");
}

TEST(PasswordProtection, RoundTripsAnyPassword) {
  const std::string key = Key();
  // The explicit length 10 keeps the embedded NUL in the string. The "=" characters look like
  // base64 padding, and the Cyrillic text is multi-byte UTF-8.
  const std::string passwords[] = {
      "",
      "x",
      "Secret-1",
      "pass=word==",
      "пароль с пробелами",
      std::string("nul\0inside", 10),
      std::string(1000, 'p'),
  };
  for (const auto& password : passwords) {
    const auto stored = ProtectPassword(password, key);
    ASSERT_TRUE(stored.has_value()) << password;
    EXPECT_TRUE(stored->starts_with("vornel-protected:1:")) << *stored;
    EXPECT_TRUE(IsProtectedPassword(*stored));
    // One line of printable text that does not hold the password.
    EXPECT_EQ(stored->find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    // Passwords of one or two characters are skipped, because they could turn up in the stored
    // text by chance.
    if (password.size() > 2) {
      EXPECT_EQ(stored->find(password), std::string::npos);
    }
    EXPECT_EQ(UnprotectPassword(*stored, key), password) << password;
  }
}

TEST(PasswordProtection, SamePasswordGivesDifferentTextsEachTime) {
  const std::string key = Key();
  const auto first = ProtectPassword("Secret-1", key);
  const auto second = ProtectPassword("Secret-1", key);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
}

TEST(PasswordProtection, RejectsWhatItDidNotProtectWithThisKey) {
  const std::string key = Key();
  const std::string stored = ProtectPassword("Secret-1", key).value();
  const std::string marker = kProtectedPasswordMarker;
  // A character near the end: inside what every sealing checks (on
  // Windows the blob's header is not covered everywhere).
  std::string flipped = stored;
  // The index is size minus 10. Choosing 'B' when the character is 'A', and 'A' otherwise, always
  // changes it.
  const std::size_t at = stored.size() - 10;
  flipped[at] = flipped[at] == 'A' ? 'B' : 'A';

  const struct {
    const char* what;
    std::string value;
    std::string key;
  } cases[] = {
      {"clear text", "Secret-1", key},
      {"empty", "", key},
      {"marker alone", marker, key},
      {"marker in other case", "VORNEL-PROTECTED:1:" + stored.substr(marker.size()), key},
      {"not base64", marker + "***not base64***", key},
      {"too short for a nonce", marker + "AAAA", key},
      {"cut short", stored.substr(0, stored.size() - 8), key},
      {"trailing text", stored + "x", key},
      {"one byte changed", flipped, key},
      {"another key", stored, Key()},
      {"key of wrong size", stored, key.substr(1)},
  };
  for (const auto& c : cases) EXPECT_EQ(UnprotectPassword(c.value, c.key), std::nullopt) << c.what;
}

TEST(PasswordProtection, RefusesAKeyOfWrongSize) {
  EXPECT_EQ(ProtectPassword("Secret-1", ""), std::nullopt);
  EXPECT_EQ(ProtectPassword("Secret-1", std::string(PasswordKeySize() + 1, 'k')), std::nullopt);
  EXPECT_EQ(Key().size(), PasswordKeySize());
  // Two calls give different keys, so each key is freshly made.
  EXPECT_NE(Key(), Key());
}

}  // namespace
}  // namespace vornel
