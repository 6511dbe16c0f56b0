#include "platform/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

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
  const mode_t mask = umask(022);
  SystemErrorInfo error;

  ASSERT_TRUE(ReplaceFileAtomically(path, "first\r\n", error)) << error.text;
  EXPECT_EQ(ReadFile(path), "first\r\n");
  EXPECT_EQ(ModeOf(path), 0644);  // as an ordinary create under this umask

  chmod(path.c_str(), 0640);
  ASSERT_TRUE(ReplaceFileAtomically(path, "", error)) << error.text;
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(ModeOf(path), 0640);  // the replaced file's mode is kept
  ASSERT_TRUE(ReplaceFileAtomically(path, std::string(100000, 'x'), error)) << error.text;
  EXPECT_EQ(ReadFile(path).size(), 100000u);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"ops.txt"});
  umask(mask);
}

// A link in the place of one of the program's files could lead to any file
// of the user's: it is refused. The user's own configuration files may be
// links the user made: their targets are replaced and the links stay.
TEST(ReplaceFileAtomically, ALinkIsRefusedOrItsTargetReplacedAsAsked) {
  const struct {
    const char* what;
    LinkAtPath links;
    bool written;
  } cases[] = {
      {"program's file", LinkAtPath::kRefuse, false},
      {"user's own file", LinkAtPath::kReplaceTarget, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    WriteFile(dir / "real/ops.txt", "old");
    std::filesystem::create_symlink(dir / "real/ops.txt", dir / "ops.txt");
    SystemErrorInfo error;
    EXPECT_EQ(ReplaceFileAtomically(dir / "ops.txt", "new", error, c.links), c.written) << error.text;
    if (!c.written) {
      EXPECT_EQ(error.code, ELOOP);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "ops.txt"));
    EXPECT_EQ(ReadFile(dir / "real/ops.txt"), c.written ? "new" : "old");
    EXPECT_EQ(NamesIn(dir / "real"), std::vector<std::string>{"ops.txt"});
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"ops.txt", "real"}));
  }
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
      {"a pipe in the file's place", dir / "pipe", EINVAL},
  };
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  for (const auto& c : cases) {
    SystemErrorInfo error;
    EXPECT_FALSE(ReplaceFileAtomically(c.path, "content", error)) << c.what;
    EXPECT_EQ(error.code, c.code) << c.what;
    EXPECT_FALSE(error.text.empty()) << c.what;
  }
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"folder", "pipe"}));
  EXPECT_EQ(NamesIn(dir / "folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadFile(dir / "folder/inside"), "x");
}

// The temporary name is short, so a name that fits the file system's limit
// of 255 bytes can be created and replaced.
TEST(ReplaceFileAtomically, NamesUpToTheLimitAreCreatedAndReplaced) {
  TempDir dir;
  for (const std::size_t length : {std::size_t{200}, std::size_t{244}, std::size_t{255}}) {
    const std::string path = dir / std::string(length - 4, 'n') + ".txt";
    SystemErrorInfo error;
    ASSERT_TRUE(ReplaceFileAtomically(path, "first", error)) << length << ": " << error.text;
    ASSERT_TRUE(ReplaceFileAtomically(path, "second", error)) << length << ": " << error.text;
    EXPECT_EQ(ReadFile(path), "second");
    std::filesystem::remove(path);
  }
  EXPECT_TRUE(NamesIn(dir.path()).empty());
}

// A write that fails half way (here the file size limit; a full disk or a
// kill behaves alike) leaves the old content whole and nothing beside it.
TEST(ReplaceFileAtomically, AWriteThatFailsHalfWayKeepsTheOldContent) {
  TempDir dir;
  const std::string path = dir / "a.txt";
  WriteFile(path, "the old text\r\n");
  SystemErrorInfo error;
  {
    test::ScopedFileSizeLimit limit(4096);
    EXPECT_FALSE(ReplaceFileAtomically(path, std::string(100000, 'x'), error));
  }
  EXPECT_EQ(error.code, EFBIG);
  EXPECT_EQ(ReadFile(path), "the old text\r\n");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

// Whoever has the file open when it is replaced reads the old content whole;
// the next open finds the new content.
TEST(ReplaceFileAtomically, AReaderHoldingTheFileKeepsTheOldContentWhole) {
  TempDir dir;
  const std::string path = dir / "a.txt";
  const std::string old(200000, 'o');
  WriteFile(path, old);
  std::ifstream reader(path, std::ios::binary);
  char first[10];
  reader.read(first, sizeof first);
  SystemErrorInfo error;
  ASSERT_TRUE(ReplaceFileAtomically(path, "new", error)) << error.text;
  const std::string rest((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(first, sizeof first) + rest, old);
  EXPECT_EQ(ReadFile(path), "new");
}

}  // namespace
}  // namespace vornel
