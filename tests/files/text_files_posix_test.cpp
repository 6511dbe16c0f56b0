// Saving as it meets Linux: links and a file-size limit of the process.
#include "files/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/locked_file.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::ReadFile;
using test::ScopedFakeClock;
using test::TempDir;
using test::WriteFile;

// Each test gets its own temporary folder and a fake clock that records sleeps instead of waiting.
class SavingOnLinux : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedFakeClock fake;
};

TEST_F(SavingOnLinux, SaveNeverWritesThroughALinkAndKeepsTheOldTextWhenItFails) {
  WriteFile(dir / "elsewhere.txt", "someone's file\r\n");
  // a.txt is a symbolic link to another file; the save must refuse it, leave that file's text
  // alone and keep the link.
  std::filesystem::create_symlink(dir / "elsewhere.txt", dir / "a.txt");
  EXPECT_FALSE(SaveTextRetry("text of the image", dir / "a.txt"));
  EXPECT_EQ(ReadFile(dir / "elsewhere.txt"), "someone's file\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.txt"));

  WriteFile(dir / "b.txt", "the old text\r\n");
  {
    // Caps the process's file size at 4096 bytes, so the 100000-byte save fails; the cap ends with
    // the block, before the file is read back.
    test::ScopedFileSizeLimit limit(4096);
    EXPECT_FALSE(SaveTextRetry(std::string(100000, 'x'), dir / "b.txt"));
  }
  EXPECT_EQ(ReadFile(dir / "b.txt"), "the old text\r\n");
  // Only the three names written here may remain: a failed save leaves no partial file beside its
  // target.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "elsewhere.txt"}));
}

}  // namespace
}  // namespace vornel
