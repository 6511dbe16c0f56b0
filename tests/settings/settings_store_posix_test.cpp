// The settings store's cases that rest on Linux alone: the password key's
// file modes, a save cut short by the file size limit, and a folder made
// read-only by its mode bits.
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "files/text_files.h"
#include "platform/locked_file.h"
#include "settings/password_protection.h"
#include "tests/settings/settings_store_fixture.h"
#include "tests/settings/settings_test_env.h"
#include "tests/support/test_support.h"

namespace vornel::settings_test {
namespace {

using test::ModeOf;
using test::NamesIn;

TEST_F(SettingsStore, AClearTextPasswordComesBackProtected) {
  WriteFile(ops, "EditDirImg.Text=/hot\r\nEditUserName.Text=scan\r\nEditPassword.Text=Secret-1\r\n");
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->CurrentSettings().otherAccountPassword, "Secret-1");

  std::string error;
  ASSERT_TRUE(Save(*frontEnd, error)) << error;
  const std::string file = ReadFile(ops);
  EXPECT_EQ(file.find("Secret-1"), std::string::npos) << file;
  const auto lines = SplitLines(file);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_TRUE(lines[10].starts_with("EditPassword.Text=vornel-protected:1:")) << lines[10];
  // The key is the user's own.
  EXPECT_EQ(ModeOf(keyFile), 0600);
  EXPECT_EQ(ModeOf(dir / "config/vornel"), 0700);
  ExpectNoPassword(*frontEnd, error, "Secret-1");

  EXPECT_EQ(Load()->CurrentSettings().otherAccountPassword, "Secret-1");
  // Each save protects anew; the key stays the same.
  const std::string key = ReadFile(keyFile);
  ASSERT_TRUE(Save(*Load(), error)) << error;
  EXPECT_NE(SplitLines(ReadFile(ops))[10], lines[10]);
  EXPECT_EQ(ReadFile(keyFile), key);
  EXPECT_EQ(Load()->CurrentSettings().otherAccountPassword, "Secret-1");
}

TEST_F(SettingsStore, AProtectedPasswordWithoutItsKeyIsTakenAsItIsAndLogged) {
  const struct {
    const char* what;
    bool needsRoot;
    std::function<void(const std::string&)> spoil;
  } cases[] = {
      {"key removed", false, [](const std::string& k) { std::filesystem::remove(k); }},
      {"key others could change", false, [](const std::string& k) { chmod(k.c_str(), 0664); }},
      {"another key", false,
       [](const std::string& k) {
         std::filesystem::remove(k);
         WriteFile(k, NewPasswordKey().value());
         chmod(k.c_str(), 0600);
       }},
      {"key of another user", true,
       [](const std::string& k) { ASSERT_EQ(chown(k.c_str(), 65534, 65534), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    std::error_code ignored;
    std::filesystem::remove_all(dir / "config", ignored);
    SaveSettings(kEverythingSet);
    const std::string stored = SplitLines(ReadFile(ops))[10].substr(std::string("EditPassword.Text=").size());
    c.spoil(keyFile);

    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->CurrentSettings().otherAccountPassword, stored);
    EXPECT_EQ(frontEnd->CurrentSettings().hotFolder, kEverythingSet.hotFolder);
    ASSERT_EQ(frontEnd->CurrentRun().log.size(), 1u);
    ExpectNoPassword(*frontEnd, "", stored);
    ExpectNoPassword(*frontEnd, "", kEverythingSet.otherAccountPassword);

    // The next save keeps the value exactly: where its key is back, it opens.
    std::string error;
    EXPECT_TRUE(Save(*frontEnd, error)) << error;
    EXPECT_EQ(SplitLines(ReadFile(ops))[10], "EditPassword.Text=" + stored);
  }
}

// A key that others could only read (a copy made under the umask) is made
// private again, and the password it protects still opens.
TEST_F(SettingsStore, AKeyReadableByOthersIsMadePrivateAndStillOpensThePassword) {
  SaveSettings(kEverythingSet);
  chmod(keyFile.c_str(), 0644);
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->CurrentSettings().otherAccountPassword, kEverythingSet.otherAccountPassword);
  EXPECT_TRUE(frontEnd->CurrentRun().log.empty()) << Joined(frontEnd->CurrentRun().log);
  EXPECT_EQ(ModeOf(keyFile), 0600);
  std::string error;
  EXPECT_TRUE(Save(*frontEnd, error)) << error;
  EXPECT_EQ(Load()->CurrentSettings().otherAccountPassword, kEverythingSet.otherAccountPassword);
}

TEST_F(SettingsStore, APasswordThatCannotBeProtectedIsLeftOutAndReported) {
  SaveSettings(kEverythingSet);
  chmod(keyFile.c_str(), 0664);
  const std::string key = ReadFile(keyFile);

  StoredFrontEnd frontEnd;
  ControlSettings changed = kEverythingSet;
  changed.hotFolder = "/new/hot";
  Put(changed, frontEnd.CurrentSettings());
  std::string error;
  EXPECT_FALSE(Save(frontEnd, error));
  EXPECT_NE(error.find("password"), std::string::npos) << error;
  ExpectNoPassword(frontEnd, error, kEverythingSet.otherAccountPassword);

  const std::string file = ReadFile(ops);
  EXPECT_EQ(file.find(kEverythingSet.otherAccountPassword), std::string::npos) << file;
  const auto lines = SplitLines(file);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "EditDirImg.Text=/new/hot");  // the rest is saved
  EXPECT_EQ(lines[10], "EditPassword.Text=");
  EXPECT_EQ(ReadFile(keyFile), key);
}

// A save that dies or fails in the middle of writing: the file size limit
// stops the write after a few bytes, as a full disk or a crash would.
TEST_F(SettingsStore, ASaveThatFailsWhileWritingLeavesTheOldOpsWhole) {
  SaveSettings(kEverythingSet);
  const std::string old = ReadFile(ops);
  ControlSettings changed = kEverythingSet;
  changed.hotFolder = "/a/much/longer/hot/folder/than/before";
  changed.otherAccountPassword = "New-Secret-2";

  const struct {
    const char* what;
    bool killed;  // the size limit's signal ends the process, as a crash would
  } cases[] = {{"process killed while writing", true}, {"write refused", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto namesBefore = NamesIn(program);
    test::Child child([&] {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const rlimit tiny{64, RLIM_INFINITY};
      signal(SIGXFSZ, c.killed ? SIG_DFL : SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &tiny);
      StoredFrontEnd frontEnd;
      Put(changed, frontEnd.CurrentSettings());
      std::string error;
      return Save(frontEnd, error) ? std::string("saved") : error;
    });
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(ReadFile(ops), old);
    EXPECT_EQ(Take(Load()->CurrentSettings()), kEverythingSet);
    if (c.killed) {
      EXPECT_EQ(child.signal(), SIGXFSZ);
    } else {
      EXPECT_EQ(child.signal(), 0);
      EXPECT_TRUE(child.answer().starts_with("Cannot create file \"" + ops + "\". ")) << child.answer();
      EXPECT_EQ(child.answer().find("New-Secret-2"), std::string::npos);
      EXPECT_EQ(NamesIn(program), namesBefore);  // nothing left beside
    }
  }
}

TEST_F(SettingsStore, AReadOnlyProgramFolderKeepsTheOldOps) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  SaveSettings(kEverythingSet);
  const std::string old = ReadFile(ops);
  chmod(program.c_str(), 0555);
  StoredFrontEnd frontEnd;
  std::string error;
  EXPECT_FALSE(Save(frontEnd, error));
  EXPECT_NE(error.find(ops), std::string::npos) << error;
  chmod(program.c_str(), 0755);
  EXPECT_EQ(ReadFile(ops), old);
}

}  // namespace
}  // namespace vornel::settings_test
