/*
 * Checks how the user configuration folder and the XDG base folders are found on POSIX from XDG_*
 * and HOME, and how a per-user secret file is created, read and guarded. Each test sets the
 * variables it needs through ScopedEnv, which restores them when it goes out of scope, and works
 * inside a TempDir. The UserSecret fixture points HOME and XDG_CONFIG_HOME into its own folder, so
 * LoadOrCreateUserSecret and ReadUserSecret only touch dir/config/vornel. The secret tests cover
 * several cases: first creation with private modes, repair of a file that is merely readable by
 * others, refusal of unsafe files, a folder that cannot be created, and several processes creating
 * the secret at once.
 */
#include "platform/user_config.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "tests/settings/settings_test_env.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::ModeOf;
using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

TEST(UserConfigFolder, FollowsXdgConfigHomeElseHome) {
  TempDir dir;
  const std::string home = dir / "home";
  // Each case pairs a value of XDG_CONFIG_HOME (nullopt means unset) with the folder expected. A
  // trailing slash is not doubled, so dir/xdg/ still gives dir/xdg/vornel/.
  const struct {
    std::optional<std::string> xdg;
    std::string expected;
  } cases[] = {
      {dir / "xdg", dir / "xdg/vornel/"},
      {dir / "xdg/", dir / "xdg/vornel/"},
      {std::nullopt, home + "/.config/vornel/"},
      {"", home + "/.config/vornel/"},
      {"relative/config", home + "/.config/vornel/"},  // only an absolute path counts
  };
  // HOME is set once for all cases, so every fallback row expects home/.config/vornel/. It is
  // restored only after the loop.
  ScopedEnv homeEnv("HOME", home);
  for (const auto& c : cases) {
    // This is declared inside the loop, so each case's value is undone before the next case sets
    // its own.
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(UserConfigFolder(), c.expected) << c.xdg.value_or("(unset)");
  }
}

// Every freedesktop.org base folder is resolved by the same rule: the
// variable when it holds an absolute path, else the folder below the home.
TEST(XdgBaseFolders, TakeAnAbsoluteVariableElseTheFolderBelowTheHome) {
  TempDir dir;
  const std::string home = dir / "home";
  // Each row names the variable, the function that resolves it, and the suffix used below HOME
  // when the variable is unset, empty or not absolute.
  const struct {
    const char* variable;
    std::string (*resolve)();
    const char* belowHome;
  } folders[] = {
      {"XDG_CONFIG_HOME", XdgConfigHome, "/.config"},
      {"XDG_DATA_HOME", XdgDataHome, "/.local/share"},
      {"XDG_STATE_HOME", XdgStateHome, "/.local/state"},
  };
  ScopedEnv homeEnv("HOME", home);
  for (const auto& folder : folders) {
    // Unlike UserConfigFolder, these functions return no trailing slash: dir/xdg// collapses to
    // dir/xdg. A leading ~ is not expanded and counts as relative.
    const struct {
      std::optional<std::string> value;
      std::string expected;
    } cases[] = {
        {dir / "xdg", dir / "xdg"},
        {dir / "xdg//", dir / "xdg"},
        {std::nullopt, home + folder.belowHome},
        {"", home + folder.belowHome},
        {"relative/folder", home + folder.belowHome},  // only an absolute path counts
        {"~/folder", home + folder.belowHome},
    };
    for (const auto& c : cases) {
      ScopedEnv xdgEnv(folder.variable, c.value);
      EXPECT_EQ(folder.resolve(), c.expected) << folder.variable << "=" << c.value.value_or("(unset)");
    }
  }
}

TEST(XdgBaseFolders, WithoutHomeTheAccountsHomeFolderIsTheBase) {
  // With HOME unset, the home comes from the password entry of the effective user, the same entry
  // read here to know what to expect.
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  ScopedEnv homeEnv("HOME", std::nullopt);
  // XDG_DATA_HOME is removed too, so XdgDataHome has to fall back to the account's home folder.
  ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(AccountHomeFolder(), entry->pw_dir);
  EXPECT_EQ(XdgDataHome(), std::string(entry->pw_dir) + "/.local/share");
}

// Each test gets its own configuration folder.
class UserSecret : public ::testing::Test {
 protected:
  TempDir dir;
  // Members are built in declaration order, so dir exists before home and xdg read its path. The
  // ScopedEnv objects are destroyed before dir removes the folder.
  ScopedEnv home{"HOME", dir / "home"};
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir / "config"};
  // These are the places where the code is expected to put the secret: XDG_CONFIG_HOME, then
  // vornel/, then the name passed in.
  std::string folder = dir / "config/vornel";
  std::string file = dir / "config/vornel/secret.key";
};

TEST_F(UserSecret, CreatedOnFirstUsePrivateAndKeptAfterwards) {
  std::string secret, error;
  EXPECT_FALSE(ReadUserSecret("secret.key", secret, error));
  EXPECT_FALSE(error.empty());
  // A failed read of a missing file must not create the folder as a side effect.
  EXPECT_FALSE(test::Exists(folder));  // reading creates nothing

  ASSERT_TRUE(LoadOrCreateUserSecret("secret.key", "first", secret, error)) << error;
  EXPECT_EQ(secret, "first");
  // The folder must be 0700 and the file 0600, open to the owner alone.
  EXPECT_EQ(ModeOf(folder), 0700);
  EXPECT_EQ(ModeOf(file), 0600);
  EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"secret.key"});

  // A second call with another value keeps the stored content, so the value passed in only counts
  // on the first call.
  ASSERT_TRUE(LoadOrCreateUserSecret("secret.key", "second", secret, error)) << error;
  EXPECT_EQ(secret, "first");
  ASSERT_TRUE(ReadUserSecret("secret.key", secret, error)) << error;
  EXPECT_EQ(secret, "first");
}

// A key that others could only read (a copy made under the umask) is made
// private again rather than refused with the password it protects.
TEST_F(UserSecret, AFileOthersCouldOnlyReadIsMadePrivateAndRead) {
  // Each mode gives the group or others read access only. The folder is removed first, so every
  // pass starts from a fresh creation.
  for (const mode_t mode : {0644, 0640, 0604}) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::string secret, error;
    ASSERT_TRUE(LoadOrCreateUserSecret("secret.key", "mine", secret, error)) << error;
    // The mode is loosened after creation. The read is then expected to set it back to 0600 and
    // still return the content.
    chmod(file.c_str(), mode);
    secret.clear();
    EXPECT_TRUE(ReadUserSecret("secret.key", secret, error)) << mode << ": " << error;
    EXPECT_EQ(secret, "mine");
    EXPECT_EQ(ModeOf(file), 0600);
  }
}

TEST_F(UserSecret, AFileOthersCouldChangeOrThatIsNotTheUsersIsRefusedAndLeftAlone) {
  // Each case spoils a freshly created private secret. Reading and creating must then both fail,
  // leave secret empty and keep the file's content unchanged.
  const struct {
    const char* what;
    bool needsRoot;
    void (*spoil)(const std::string& file);
  } cases[] = {
      {"writable by others", false, [](const std::string& f) { chmod(f.c_str(), 0602); }},
      {"writable by the group", false, [](const std::string& f) { chmod(f.c_str(), 0664); }},
      {"read-only for the owner", false, [](const std::string& f) { chmod(f.c_str(), 0400); }},
      {"a link to a private file", false,
       [](const std::string& f) {
         // The link points at the original file, which is still 0600, so the refusal comes from
         // the link itself and not from the target's mode.
         std::filesystem::rename(f, f + ".real");
         std::filesystem::create_symlink(f + ".real", f);
       }},
      {"a folder", false,
       [](const std::string& f) {
         // The file is replaced by an empty folder of the same name.
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       }},
      {"owned by another user", true,
       [](const std::string& f) { ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The skip happens before the folder is reset, so a run without root simply tests the other
    // cases.
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::string secret, error;
    ASSERT_TRUE(LoadOrCreateUserSecret("secret.key", "mine", secret, error)) << error;
    c.spoil(file);
    // A folder in the file's place has no content to compare, so a fixed text stands for it.
    const auto contentOf = [](const std::string& f) {
      return std::filesystem::is_regular_file(f) ? ReadFile(f) : std::string("(not a file)");
    };
    const std::string before = contentOf(file);

    secret.clear();
    EXPECT_FALSE(ReadUserSecret("secret.key", secret, error));
    EXPECT_FALSE(error.empty());
    // The create call must not overwrite the spoiled file with "replacement".
    EXPECT_FALSE(LoadOrCreateUserSecret("secret.key", "replacement", secret, error));
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(contentOf(file), before);  // not overwritten
  }
}

TEST_F(UserSecret, AFolderThatCannotBeCreatedIsReported) {
  // A plain file at the XDG_CONFIG_HOME path makes it impossible to create the vornel folder below
  // it.
  WriteFile(dir / "config", "a file where the folder should be");
  std::string secret, error;
  EXPECT_FALSE(LoadOrCreateUserSecret("secret.key", "fresh", secret, error));
  EXPECT_NE(error.find(dir / "config"), std::string::npos) << error;
}

TEST_F(UserSecret, ProcessesCreatingItAtOnceAgreeOnOneContent) {
  std::vector<std::unique_ptr<test::Child>> children;
  // Six child processes race to create the same secret, each offering a different value, "from 0"
  // to "from 5".
  for (int i = 0; i < 6; ++i) {
    children.push_back(std::make_unique<test::Child>([i] {
      std::string secret, error;
      const bool ok = LoadOrCreateUserSecret("secret.key", "from " + std::to_string(i), secret, error);
      // A failure is prefixed with "error: " so that it can never equal the content on disk.
      return ok ? secret : "error: " + error;
    }));
  }
  for (auto& child : children) ASSERT_TRUE(child->Finish());
  const std::string onDisk = ReadFile(file);
  // Whichever child won, the file holds one of the offered values. Every child must report that
  // same value, and no temporary files may be left next to it.
  EXPECT_TRUE(onDisk.starts_with("from ")) << onDisk;
  for (auto& child : children) EXPECT_EQ(child->answer(), onDisk);
  EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"secret.key"});
}

}  // namespace
}  // namespace vornel
