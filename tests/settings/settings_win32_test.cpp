// What only Windows has for the settings: the password sealed with the
// user's data-protection key (DPAPI), the atomic replacement of a file with
// attributes, and the user's configuration folder under %APPDATA%.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/atomic_write.h"
#include "platform/data_protection.h"
#include "platform/fs.h"
#include "platform/user_config.h"
#include "platform/wide_win32.h"
#include "settings/password_protection.h"
#include "settings/settings.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::NamesIn;
using test::ReadFile;
using test::TempDir;

TEST(DataProtection, OpensWhatItSealedAndRefusesEveryChangedByte) {
  const std::string key = NewSealKey().value();
  const std::string secret = "Secret-1";
  const std::string sealed = SealBytes(secret, key).value();
  ASSERT_EQ(OpenSealedBytes(sealed, key), secret);
  EXPECT_EQ(sealed.find(secret), std::string::npos);

  // The blob ends with the encrypted data and its signature: a change
  // anywhere there is refused.
  std::size_t refused = 0;
  const std::size_t checked = 48;
  for (std::size_t i = sealed.size() - checked; i < sealed.size(); ++i) {
    std::string changed = sealed;
    changed[i] = static_cast<char>(changed[i] ^ 0x5A);
    if (!OpenSealedBytes(changed, key)) ++refused;
  }
  EXPECT_EQ(refused, checked);

  const struct {
    const char* what;
    std::string value;
    std::string key;
  } cases[] = {
      {"another key", sealed, NewSealKey().value()},
      {"key of wrong size", sealed, key.substr(1)},
      {"cut short", sealed.substr(0, sealed.size() - 1), key},
      {"empty", "", key},
      {"not a blob", std::string(64, 'x'), key},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenSealedBytes(c.value, c.key), std::nullopt) << c.what;
}

TEST(DataProtection, AValueProtectedElsewhereIsRefusedNotTrusted) {
  const std::string key = NewPasswordKey().value();
  // The stored form as another system writes it: the marker and a sealed
  // blob this user's key cannot open.
  const std::string foreign = std::string(kProtectedPasswordMarker) +
                              "q83vASNFZ4mrze8BI0VniavN7wEjRWeJq83vASNFZ4mrze8BI0VniavN7wEjRWeJ";
  EXPECT_TRUE(IsProtectedPassword(foreign));
  EXPECT_EQ(UnprotectPassword(foreign, key), std::nullopt);
}

TEST(AtomicWrite, ReplacesWholeKeepsHiddenAndRefusesReadOnly) {
  TempDir dir;
  const std::string path = dir / "ops.txt";
  SystemErrorInfo error;
  ASSERT_TRUE(ReplaceFileAtomically(path, "first\r\n", error)) << error.text;
  EXPECT_EQ(ReadFile(path), "first\r\n");

  ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(ReplaceFileAtomically(path, "second\r\n", error)) << error.text;
  EXPECT_EQ(ReadFile(path), "second\r\n");
  EXPECT_TRUE(GetFileAttributesW(Wide(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);

  ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(ReplaceFileAtomically(path, "third\r\n", error));
  EXPECT_NE(error.code, 0);
  EXPECT_FALSE(error.text.empty());
  EXPECT_EQ(ReadFile(path), "second\r\n");
  SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  // Nothing but the file itself is left behind.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"ops.txt"});
}

TEST(UserConfig, SecretLivesUnderAppDataAndIsCreatedOnce) {
  TempDir dir;
  test::ScopedEnv appData("APPDATA", dir.path());
  EXPECT_EQ(UserConfigFolder(), dir.path() + "\\vornel\\");
  std::string secret;
  std::string error;
  EXPECT_FALSE(ReadUserSecret("key", secret, error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  ASSERT_TRUE(LoadOrCreateUserSecret("key", "first", secret, error)) << error;
  EXPECT_EQ(secret, "first");
  ASSERT_TRUE(LoadOrCreateUserSecret("key", "second", secret, error)) << error;
  EXPECT_EQ(secret, "first");
  EXPECT_EQ(NamesIn(dir / "vornel"), std::vector<std::string>{"key"});
}

}  // namespace
}  // namespace vornel
