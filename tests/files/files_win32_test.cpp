// What only Windows has: attributes, 8.3 aliases, the system's error texts,
// share modes between processes, and batch files in the OEM code page run
// by the real cmd.exe. Run under Wine as a Russian Windows (ANSI 1251, OEM
// 866).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "files/find_files.h"
#include "files/raised_error.h"
#include "files/text_files.h"
#include "platform/codepage.h"
#include "platform/locked_file.h"
#include "tests/files/find_files_fixture.h"

namespace vornel {
namespace {

using test::FindImagesTest;
using test::GroupedNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Text in the ANSI code page; the literals of this file are UTF-8.
std::string Ansi(const std::string& utf8) { return Utf8ToAnsi(utf8); }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ShortPathOf(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

TEST_F(FindImagesTest, AttributesDecideWhatIsAPlainFile) {
  const struct {
    const char* name;
    DWORD attributes;
    bool listed;
  } cases[] = {
      {"plain.jpg", FILE_ATTRIBUTE_NORMAL, true},
      {"readonly.jpg", FILE_ATTRIBUTE_READONLY, true},
      {"archive.jpg", FILE_ATTRIBUTE_ARCHIVE, true},
      {"hidden.jpg", FILE_ATTRIBUTE_HIDDEN, false},
      {"system.jpg", FILE_ATTRIBUTE_SYSTEM, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    WriteFile(dir / c.name, "x");
    ASSERT_TRUE(SetFileAttributesA((dir / c.name).c_str(), c.attributes)) << c.name;
    if (c.listed) expected.push_back(c.name);
  }
  std::filesystem::create_directory(dir / "folder.jpg");
  EXPECT_EQ(Sorted(GroupedNames(FindImageList(prefix(), kImageExtensions))), Sorted(expected));
  for (const auto& c : cases) SetFileAttributesA((dir / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FindImagesTest, ShortAliasesWidenThePrefixButNeverTheExtension) {
  for (const char* name : {"page 10.jpg", "scan.tiff", "page1.jpg", "c.tif"}) WriteFile(dir / name, "x");
  // The system gives long names an 8.3 alias; "page 10.jpg" becomes
  // PAGE10~1.JPG, which starts with "PAGE1".
  const std::string alias = NamePart(ShortPathOf(dir / "page 10.jpg"));
  ASSERT_FALSE(alias.empty());
  ASSERT_NE(alias, "page 10.jpg");
  const bool aliasStartsWithPrefix = AnsiUpperCase(alias).rfind("PAGE1", 0) == 0;

  std::vector<std::string> expected = {"page1.jpg"};
  if (aliasStartsWithPrefix) expected.push_back("page 10.jpg");
  EXPECT_EQ(Sorted(GroupedNames(FindImageList(dir / "page1", kImageExtensions))), Sorted(expected))
      << "alias " << alias;
  // "scan.tiff" may carry a ".TIF" alias: the long name's extension decides.
  EXPECT_EQ(GroupedNames(FindImageList(prefix(), ".tif")), std::vector<std::string>{"c.tif"});
}

TEST(PathParts, BackslashAndDriveColonEndTheFolderPart) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
    const char* withoutExtension;
  } cases[] = {
      {"C:\\scan\\page.1.jpg", "C:\\scan\\", "page.1.jpg", "C:\\scan\\page.1"},
      {"C:page.jpg", "C:", "page.jpg", "C:page"},
      {"C:\\a.b\\c", "C:\\a.b\\", "c", "C:\\a.b\\c"},
      {"page.jpg", "", "page.jpg", "page"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(NamePart(c.path), c.name) << c.path;
    EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension) << c.path;
  }
}

TEST(LongDirName, ShortFormBecomesLongMissingFolderRaisesTheSystemsText) {
  TempDir dir;
  const std::string folder = dir / Ansi("Длинное имя папки") + "\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string shortForm = ShortPathOf(folder);
  ASSERT_FALSE(shortForm.empty());
  EXPECT_EQ(LongDirName(shortForm), LongDirName(folder));
  EXPECT_EQ(NamePart(LongDirName(folder).substr(0, LongDirName(folder).size() - 1)),
            Ansi("Длинное имя папки"));

  char text[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 ERROR_FILE_NOT_FOUND, 0, text, sizeof text, nullptr);
  std::string systemText = text;
  while (!systemText.empty() &&
         (static_cast<unsigned char>(systemText.back()) <= 32 || systemText.back() == '.'))
    systemText.pop_back();
  ASSERT_FALSE(systemText.empty());
  try {
    LongDirName(dir / "missing\\");
    FAIL() << "no error raised";
  } catch (const RaisedError& error) {
    EXPECT_EQ(std::string(error.what()), "System Error.  Code: 2.\r\n" + systemText);
  }
}

TEST(FoundFileName, LongNameOfAShortPathOrAPattern) {
  TempDir dir;
  WriteFile(dir / Ansi("Страница номер 12.htm"), "x");
  const std::string shortPath = ShortPathOf(dir / Ansi("Страница номер 12.htm"));
  ASSERT_FALSE(shortPath.empty());
  EXPECT_EQ(FoundFileName(shortPath), Ansi("Страница номер 12.htm"));
  EXPECT_EQ(FoundFileName(dir / "*.htm"), Ansi("Страница номер 12.htm"));
  EXPECT_EQ(FoundFileName(dir / "none.htm"), "");
}

TEST(FolderWritable, AFileCanBeMadeThereAndNothingIsLeft) {
  TempDir dir;
  WriteFile(dir / "file.txt", "x");
  EXPECT_TRUE(FolderWritable(dir.path()));
  EXPECT_TRUE(FolderWritable(dir.path() + "\\"));
  EXPECT_FALSE(FolderWritable(dir / "missing"));
  EXPECT_FALSE(FolderWritable(dir / "file.txt"));
  EXPECT_FALSE(FolderWritable(""));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), entries));
  EXPECT_EQ(entries.size(), 3u);  // ".", ".." and file.txt
}

// Another process holds the file with a reader's or a writer's share mode.
TEST(ShareModes, AnotherProcessKeepsWritersOutAndReadersInAsItsModeSays) {
  TempDir dir;
  const std::string path = dir / "Flag.txt";
  const struct {
    const char* what;
    bool exclusive;
    bool canRead;
  } cases[] = {
      {"a writer holds it", true, false},
      {"a reader holds it", false, true},
  };
  for (const auto& c : cases) {
    WriteFile(path, "page.htm\r\n");
    {
      test::LockHeldByAnotherProcess other(path, c.exclusive, 1500);
      ASSERT_TRUE(other.Locked()) << c.what;
      std::string bytes;
      EXPECT_EQ(ReadWholeFile(path, bytes), c.canRead) << c.what;
      if (c.canRead) EXPECT_EQ(bytes, "page.htm\r\n");
      EXPECT_FALSE(WriteWholeFile(path, "other.htm\r\n")) << c.what;
      EXPECT_FALSE(DeleteFileOnce(path)) << c.what;
      EXPECT_FALSE(FileLock(path, /*exclusive=*/true).Locked()) << c.what;
    }
    EXPECT_EQ(ReadFile(path), "page.htm\r\n") << c.what;
  }
}

// A batch file in the OEM code page, with a Cyrillic folder that holds
// blanks, run by the real cmd.exe: the folder is met only when the bytes
// are OEM bytes. The same line in ANSI bytes misses it.
TEST(BatchFiles, OemBytesReachCmdExeAsTheFolderName) {
  TempDir dir;
  const std::string folder = dir / Ansi("Папка с пробелами");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string word = Ansi("готово");
  const struct {
    const char* batchName;
    bool oem;
  } cases[] = {{"FRCMD.bat", true}, {"ansi.bat", false}};
  for (const auto& c : cases) {
    const std::string batch = folder + "\\" + c.batchName;
    const std::string result = folder + Ansi("\\итог ") + c.batchName + ".txt";
    const std::string line = "echo " + word + "> \"" + result + "\"";
    ASSERT_TRUE(c.oem ? SaveTextOemRetry(line, batch) : SaveTextRetry(line, batch));
    EXPECT_EQ(ReadFile(batch), (c.oem ? ToOem(line) : line) + "\r\n");

    test::RunProgram({"cmd.exe", "/c", batch});
    EXPECT_EQ(Exists(result), c.oem) << c.batchName;
    if (!c.oem) continue;
    // The word arrived whole: Windows writes it in the console's OEM code
    // page, Wine's cmd.exe in the ANSI one.
    const std::string written = ReadFile(result);
    EXPECT_TRUE(written == ToOem(word) + "\r\n" || written == word + "\r\n") << written;
  }
}

}  // namespace
}  // namespace vornel
