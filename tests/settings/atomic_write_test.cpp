/*
 * Runs ReplaceFileAtomically against a real TempDir. Each test reads back the content, the mode
 * bits and the folder listing. Creating or replacing a file leaves only the named file. A symlink
 * stays a link while its target gets the new text. Failing paths report an errno code with text
 * and leave the folder's names and contents unchanged.
 */
#include "platform/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "tests/settings/settings_test_env.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::ModeOf;
using test::NamesIn;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(ReplaceFileAtomically, CreatesAndReplacesLeavingNothingBeside) {
  TempDir dir;
  const std::string path = dir / "ops.txt";
  // Pinning the umask fixes the create mode: 0666 with 022 masked off gives the 0644 checked
  // below. The previous mask is restored at the end.
  const mode_t mask = umask(022);
  SystemErrorInfo error;

  ASSERT_TRUE(ReplaceFileAtomically(path, "first\r\n", error)) << error.text;
  EXPECT_EQ(ReadFile(path), "first\r\n");
  EXPECT_EQ(ModeOf(path), 0644);  // as an ordinary create under this umask

  // A fresh create under umask 022 would never give 0640. So the 0640 checked after the replace
  // shows the mode was taken from the replaced file.
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(ReplaceFileAtomically(path, "", error)) << error.text;
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(ModeOf(path), 0640);  // the replaced file's mode is kept
  ASSERT_TRUE(ReplaceFileAtomically(path, std::string(100000, 'x'), error)) << error.text;
  EXPECT_EQ(ReadFile(path).size(), 100000u);
  // After three writes, one of them 100000 bytes, ops.txt is the only name in the folder: no
  // temporary file is left beside it.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"ops.txt"});
  umask(mask);
}

TEST(ReplaceFileAtomically, ALinkStaysALinkAndItsTargetIsReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  WriteFile(dir / "real/ops.txt", "old");
  std::filesystem::create_symlink(dir / "real/ops.txt", dir / "ops.txt");
  SystemErrorInfo error;
  // This call passes no link option, and the link at ops.txt is followed to its target.
  ASSERT_TRUE(ReplaceFileAtomically(dir / "ops.txt", "new", error)) << error.text;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "ops.txt"));
  EXPECT_EQ(ReadFile(dir / "real/ops.txt"), "new");
  EXPECT_EQ(NamesIn(dir / "real"), std::vector<std::string>{"ops.txt"});
}

TEST(ReplaceFileAtomically, FailuresLeaveTheFolderAsItWasAndSayWhy) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  WriteFile(dir / "folder/inside", "x");
  const struct {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"folder missing", dir / "missing/ops.txt", ENOENT},
      {"target is a folder", dir / "folder", EISDIR},
      {"a file where a folder should be", dir / "folder/inside/ops.txt", ENOTDIR},
  };
  for (const auto& c : cases) {
    SystemErrorInfo error;
    EXPECT_FALSE(ReplaceFileAtomically(c.path, "content", error)) << c.what;
    EXPECT_EQ(error.code, c.code) << c.what;
    EXPECT_FALSE(error.text.empty()) << c.what;
  }
  // Each of the three failing calls leaves no temporary file in dir.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"folder"});
  EXPECT_EQ(NamesIn(dir / "folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadFile(dir / "folder/inside"), "x");
}

}  // namespace
}  // namespace vornel
