#include "files/find_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "files/raised_error.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::TempDir;
using test::WriteFile;

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items{"stale"};
  SplitList(list, items);
  return items;
}

TEST(SplitList, ItemsInOrderAndNoEmptyLastItem) {
  EXPECT_EQ(Split(kImageExtensions), (std::vector<std::string>{".jpg", ".tif", ".png", ".bmp"}));
  EXPECT_EQ(Split("a;;b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split(""), std::vector<std::string>{});
  EXPECT_EQ(Split(";"), std::vector<std::string>{""});
  EXPECT_EQ(Split("a"), std::vector<std::string>{"a"});
}

// Names of the listed paths, sorted within each extension group, since the
// listing order inside a group is the file system's.
std::vector<std::string> GroupedNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const auto& p : paths) names.push_back(NamePart(p));
  return names;
}

class FindImagesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string prefix() const { return dir.path() + "/"; }
};

TEST_F(FindImagesTest, PlainFilesGroupedByExtensionInListOrder) {
  for (const char* name : {"B.JPG", "a.jpg", "c.tif", "d.jpeg", "e.txt", ".h.jpg", "z.png", "y.bmp", "scan.tiff"})
    WriteFile(dir / name, "x");
  std::filesystem::create_directory(dir / "f.jpg");
  mkfifo((dir / "pipe.png").c_str(), 0600);

  auto found = FindImageList(prefix(), kImageExtensions);
  ASSERT_EQ(found.size(), 5u);
  std::vector<std::string> jpegs = {NamePart(found[0]), NamePart(found[1])};
  std::sort(jpegs.begin(), jpegs.end());
  EXPECT_EQ(jpegs, (std::vector<std::string>{"B.JPG", "a.jpg"}));
  EXPECT_EQ(GroupedNames({found[2], found[3], found[4]}), (std::vector<std::string>{"c.tif", "z.png", "y.bmp"}));
  for (const auto& path : found) EXPECT_EQ(FolderPart(path), prefix());

  std::string text = FindImages(prefix(), kImageExtensions);
  EXPECT_EQ(text, found[0] + "\r\n" + found[1] + "\r\n" + found[2] + "\r\n" + found[3] + "\r\n" + found[4] + "\r\n");
}

TEST_F(FindImagesTest, PrefixMatchesTheStartOfTheName) {
  for (const char* name : {"page1.jpg", "page1_2.png", "page10.jpg", "xpage1.jpg", "PAGE1b.bmp", "page1.htm"})
    WriteFile(dir / name, "x");
  auto found = FindImageList(dir / "page1", kImageExtensions);
  std::vector<std::string> names = GroupedNames(found);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PAGE1b.bmp", "page1.jpg", "page10.jpg", "page1_2.png"}));
}

TEST_F(FindImagesTest, MissingFolderAndDoubledSeparator) {
  EXPECT_EQ(FindImages(dir / "missing/", kImageExtensions), "");
  WriteFile(dir / "a.jpg", "x");
  // A hot folder typed with a trailing separator gives a doubled one.
  EXPECT_EQ(FindImages(prefix() + "/", kImageExtensions), prefix() + "/a.jpg\r\n");
}

TEST_F(FindImagesTest, BlanksAroundListItemsAreTrimmed) {
  WriteFile(dir / "a.jpg", "x");
  EXPECT_EQ(FindImageList(prefix(), " .jpg\t;").size(), 1u);
}

TEST(PathParts, FolderNameAndExtension) {
  EXPECT_EQ(FolderPart("/a/b/c.jpg"), "/a/b/");
  EXPECT_EQ(NamePart("/a/b/c.jpg"), "c.jpg");
  EXPECT_EQ(WithoutExtension("/a/b/c.d.jpg"), "/a/b/c.d");
  EXPECT_EQ(WithoutExtension("/a.b/c"), "/a.b/c");
  EXPECT_EQ(FolderPart("c.jpg"), "");
}

TEST(LongDirName, ExistingFolderComesBackAsGivenMissingOneRaises) {
  TempDir dir;
  EXPECT_EQ(LongDirName(dir.path() + "/"), dir.path() + "/");
  try {
    LongDirName(dir / "missing/");
    FAIL() << "no error raised";
  } catch (const RaisedError& error) {
    EXPECT_EQ(std::string(error.what()), "System Error.  Code: 2.\r\nNo such file or directory");
  }
}

TEST(FoundFileName, NameOfAnyExistingEntry) {
  TempDir dir;
  WriteFile(dir / "FR12.htm", "x");
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(FoundFileName(dir / "FR12.htm"), "FR12.htm");
  EXPECT_EQ(FoundFileName(dir / "sub"), "sub");
  EXPECT_EQ(FoundFileName(dir / "none.htm"), "");
}

}  // namespace
}  // namespace vornel
