// Listings and path parts as they are on Linux: "/" separates, a name
// starting with "." is hidden, anything neither a file nor a folder counts
// as "system", and the system's texts are the C library's.
#include "files/find_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "files/raised_error.h"
#include "tests/files/find_files_fixture.h"

namespace vornel {
namespace {

using test::TempDir;
using test::WriteFile;

using test::FindImagesTest;
using test::GroupedNames;

// ".h.jpg" is hidden, "e.txt" and "scan.tiff" are not matched, "f.jpg" is a folder and the FIFO
// "pipe.png" counts as system. That leaves five files.
TEST_F(FindImagesTest, PlainFilesGroupedByExtensionInListOrder) {
  for (const char* name : {"B.JPG", "a.jpg", "c.tif", "d.jpeg", "e.txt", ".h.jpg", "z.png", "y.bmp", "scan.tiff"})
    WriteFile(dir / name, "x");
  std::filesystem::create_directory(dir / "f.jpg");
  mkfifo((dir / "pipe.png").c_str(), 0600);

  auto found = FindImageList(prefix(), kImageExtensions);
  ASSERT_EQ(found.size(), 5u);
  // The two jpg names come first in either order, which shows that case is ignored. The other
  // three follow the extension list's order.
  std::vector<std::string> jpegs = {NamePart(found[0]), NamePart(found[1])};
  std::sort(jpegs.begin(), jpegs.end());
  EXPECT_EQ(jpegs, (std::vector<std::string>{"B.JPG", "a.jpg"}));
  EXPECT_EQ(GroupedNames({found[2], found[3], found[4]}), (std::vector<std::string>{"c.tif", "z.png", "y.bmp"}));
  // Every path keeps the prefix exactly as given, trailing "/" included.
  for (const auto& path : found) EXPECT_EQ(FolderPart(path), prefix());

  // FindImages returns the same paths in the same order, each ended by "\r\n".
  std::string text = FindImages(prefix(), kImageExtensions);
  EXPECT_EQ(text, found[0] + "\r\n" + found[1] + "\r\n" + found[2] + "\r\n" + found[3] + "\r\n" + found[4] + "\r\n");
}

TEST(PathParts, FolderNameAndExtension) {
  EXPECT_EQ(FolderPart("/a/b/c.jpg"), "/a/b/");
  EXPECT_EQ(NamePart("/a/b/c.jpg"), "c.jpg");
  EXPECT_EQ(WithoutExtension("/a/b/c.d.jpg"), "/a/b/c.d");
  EXPECT_EQ(WithoutExtension("/a.b/c"), "/a.b/c");
  EXPECT_EQ(FolderPart("c.jpg"), "");
}

// On Linux an existing folder comes back exactly as given. A missing one raises with code 2 and
// the C library's text for it.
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

}  // namespace
}  // namespace vornel
