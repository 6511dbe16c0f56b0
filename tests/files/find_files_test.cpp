/*
 * Checks the helpers that find a folder's images. SplitList cuts a semicolon-separated list.
 * FindImageList and FindImages gather the files whose names start with a path's last part and end
 * in a listed extension. FoundFileName gives the name of an existing entry. The image tests write
 * their files into a FindImagesTest temporary folder before each search.
 */
#include "files/find_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/files/find_files_fixture.h"

namespace vornel {
namespace {

using test::TempDir;
using test::WriteFile;

// The output starts with a stale item, so every expectation also shows that SplitList clears what
// it is given before filling it.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items{"stale"};
  SplitList(list, items);
  return items;
}

TEST(SplitList, ItemsInOrderAndNoEmptyLastItem) {
  EXPECT_EQ(Split(kImageExtensions), (std::vector<std::string>{".jpg", ".tif", ".png", ".bmp"}));
  EXPECT_EQ(Split("a;;b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split(""), std::vector<std::string>{});
  // A lone ';' gives one empty item, the one before it: nothing after the last separator becomes
  // an item.
  EXPECT_EQ(Split(";"), std::vector<std::string>{""});
  EXPECT_EQ(Split("a"), std::vector<std::string>{"a"});
}

// Names are sorted within each extension group, since the listing order
// inside a group is the file system's.
using test::FindImagesTest;
using test::GroupedNames;

TEST_F(FindImagesTest, PrefixMatchesTheStartOfTheName) {
  // Of these six, xpage1.jpg fails the prefix and page1.htm fails the extension list; PAGE1b.bmp
  // shows that the prefix match ignores letter case.
  for (const char* name : {"page1.jpg", "page1_2.png", "page10.jpg", "xpage1.jpg", "PAGE1b.bmp", "page1.htm"})
    WriteFile(dir / name, "x");
  auto found = FindImageList(dir / "page1", kImageExtensions);
  std::vector<std::string> names = GroupedNames(found);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PAGE1b.bmp", "page1.jpg", "page10.jpg", "page1_2.png"}));
}

TEST_F(FindImagesTest, MissingFolderAndDoubledSeparator) {
  // A folder that does not exist gives an empty string, not an error; found paths come back each
  // followed by CR LF.
  EXPECT_EQ(FindImages(dir / "missing" + kPathSeparator, kImageExtensions), "");
  WriteFile(dir / "a.jpg", "x");
  // A hot folder typed with a trailing separator gives a doubled one.
  EXPECT_EQ(FindImages(prefix() + kPathSeparator, kImageExtensions),
            prefix() + kPathSeparator + "a.jpg\r\n");
}

TEST_F(FindImagesTest, BlanksAroundListItemsAreTrimmed) {
  WriteFile(dir / "a.jpg", "x");
  EXPECT_EQ(FindImageList(prefix(), " .jpg\t;").size(), 1u);
}

TEST(FoundFileName, NameOfAnyExistingEntry) {
  TempDir dir;
  WriteFile(dir / "FR12.htm", "x");
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(FoundFileName(dir / "FR12.htm"), "FR12.htm");
  EXPECT_EQ(FoundFileName(dir / "sub"), "sub");
  // A name that does not exist gives an empty string, while a folder counts as an entry like a
  // file.
  EXPECT_EQ(FoundFileName(dir / "none.htm"), "");
}

}  // namespace
}  // namespace vornel
