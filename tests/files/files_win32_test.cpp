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
#include "platform/wide_win32.h"
#include "platform/locked_file.h"
#include "tests/files/find_files_fixture.h"

namespace vornel {
namespace {

using test::FindImagesTest;
using test::GroupedNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Sorts a copy so listings can be compared without depending on directory order.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// True for anything the system reports attributes for, folders included.
bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// GetShortPathNameW returns 0 on failure, and a size of MAX_PATH or more when the buffer is too
// small. Both cases give an empty string, which callers assert against.
std::string ShortPathOf(const std::string& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetShortPathNameW(Wide(path).c_str(), buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? Utf8(std::wstring(buffer, length)) : std::string();
}

// Hidden and system files are left out, and read-only and archive files stay. The folder
// "folder.jpg" is not listed despite its extension.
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
    ASSERT_TRUE(SetFileAttributesW(Wide(dir / c.name).c_str(), c.attributes)) << c.name;
    if (c.listed) expected.push_back(c.name);
  }
  std::filesystem::create_directory(dir / "folder.jpg");
  EXPECT_EQ(Sorted(GroupedNames(FindImageList(prefix(), kImageExtensions))), Sorted(expected));
  // Attributes go back to normal so the read-only file does not block removing the folder.
  for (const auto& c : cases) SetFileAttributesW(Wide(dir / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FindImagesTest, ShortAliasesWidenThePrefixButNeverTheExtension) {
  for (const char* name : {"page 10.jpg", "scan.tiff", "page1.jpg", "c.tif"}) WriteFile(dir / name, "x");
  // The system gives long names an 8.3 alias; "page 10.jpg" becomes
  // PAGE10~1.JPG, which starts with "PAGE1".
  const std::string alias = NamePart(ShortPathOf(dir / "page 10.jpg"));
  ASSERT_FALSE(alias.empty());
  ASSERT_NE(alias, "page 10.jpg");
  // rfind with start 0 tests only whether the alias begins with "PAGE1", in upper case.
  const bool aliasStartsWithPrefix = UpperCase(alias).rfind("PAGE1", 0) == 0;

  // "page 10.jpg" is expected only when the system's alias starts with the prefix, since the alias
  // rules are the system's.
  std::vector<std::string> expected = {"page1.jpg"};
  if (aliasStartsWithPrefix) expected.push_back("page 10.jpg");
  EXPECT_EQ(Sorted(GroupedNames(FindImageList(dir / "page1", kImageExtensions))), Sorted(expected))
      << "alias " << alias;
  // "scan.tiff" may carry a ".TIF" alias: the long name's extension decides.
  EXPECT_EQ(GroupedNames(FindImageList(prefix(), ".tif")), std::vector<std::string>{"c.tif"});
}

// A drive colon ends the folder part just as a backslash does, so "C:page.jpg" splits after "C:".
// A dot in a folder name is never taken as an extension.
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
  const std::string folder = dir / std::string("Длинное имя папки") + "\\";
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  const std::string shortForm = ShortPathOf(folder);
  ASSERT_FALSE(shortForm.empty());
  // The short form and the long form of a folder give the same long name. That name ends in a
  // backslash, which is cut before NamePart.
  EXPECT_EQ(LongDirName(shortForm), LongDirName(folder));
  EXPECT_EQ(NamePart(LongDirName(folder).substr(0, LongDirName(folder).size() - 1)),
            std::string("Длинное имя папки"));

  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 ERROR_FILE_NOT_FOUND, 0, text, 512, nullptr);
  std::string systemText = Utf8(text);
  // Bytes up to 32 cover the line break FormatMessageW leaves at the end; a final period is
  // trimmed too. The raised text must carry the message without these.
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

// FoundFileName gives the long name for a short path and the name a pattern matches, and "" when
// nothing matches.
TEST(FoundFileName, LongNameOfAShortPathOrAPattern) {
  TempDir dir;
  WriteFile(dir / std::string("Страница номер 12.htm"), "x");
  const std::string shortPath = ShortPathOf(dir / std::string("Страница номер 12.htm"));
  ASSERT_FALSE(shortPath.empty());
  EXPECT_EQ(FoundFileName(shortPath), std::string("Страница номер 12.htm"));
  EXPECT_EQ(FoundFileName(dir / "*.htm"), std::string("Страница номер 12.htm"));
  EXPECT_EQ(FoundFileName(dir / "none.htm"), "");
}

// The folder can be given with or without a trailing backslash. A missing path, a file and "" are
// not writable folders. The listing afterwards shows that the probe file was removed.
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
      // Under either share mode, writing, deleting and an exclusive FileLock fail; only reading
      // depends on the mode.
      test::LockHeldByAnotherProcess other(path, c.exclusive, 1500);
      ASSERT_TRUE(other.Locked()) << c.what;
      std::string bytes;
      EXPECT_EQ(ReadWholeFile(path, bytes), c.canRead) << c.what;
      if (c.canRead) {
        EXPECT_EQ(bytes, "page.htm\r\n");
      }
      EXPECT_FALSE(WriteWholeFile(path, "other.htm\r\n")) << c.what;
      EXPECT_FALSE(DeleteFileOnce(path)) << c.what;
      EXPECT_FALSE(FileLock(path, /*exclusive=*/true).Locked()) << c.what;
    }
    // The content after the lock is the original, so the failed write and delete changed nothing.
    EXPECT_EQ(ReadFile(path), "page.htm\r\n") << c.what;
  }
}

// A batch file in the OEM code page, with a Cyrillic folder that holds
// blanks, run by the real cmd.exe: the folder is met only when the bytes
// are OEM bytes. The same line in ANSI bytes misses it.
TEST(BatchFiles, OemBytesReachCmdExeAsTheFolderName) {
  TempDir dir;
  const std::string folder = dir / "Папка с пробелами";
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  const struct {
    const char* batchName;
    bool oem;
    // "Папка с пробелами", "итог " and "готово" as the file holds them.
    std::string folderBytes;
    std::string resultBytes;
    std::string wordBytes;
  } cases[] = {
      {"FRCMD.bat", true, "\x8F\xA0\xAF\xAA\xA0 \xE1 \xAF\xE0\xAE\xA1\xA5\xAB\xA0\xAC\xA8",
       "\xA8\xE2\xAE\xA3 ", "\xA3\xAE\xE2\xAE\xA2\xAE"},
      {"ansi.bat", false, "\xCF\xE0\xEF\xEA\xE0 \xF1 \xEF\xF0\xEE\xE1\xE5\xEB\xE0\xEC\xE8",
       "\xE8\xF2\xEE\xE3 ", "\xE3\xEE\xF2\xEE\xE2\xEE"},
  };
  // Both rows' word bytes are kept before the loop, so the OEM row can accept either encoding in
  // the result.
  const std::string oemWord = cases[0].wordBytes;
  const std::string ansiWord = cases[1].wordBytes;
  for (const auto& c : cases) {
    const std::string batch = folder + "\\" + c.batchName;
    const std::string result = folder + "\\итог " + c.batchName + ".txt";
    const std::string line = "echo готово> \"" + result + "\"";
    // SaveTextOemRetry stores the line in OEM bytes and SaveTextRetry in ANSI bytes; both end it
    // with "\r\n".
    ASSERT_TRUE(c.oem ? SaveTextOemRetry(line, batch) : SaveTextRetry(line, batch));
    EXPECT_EQ(ReadFile(batch), "echo " + c.wordBytes + "> \"" + dir.path() + "\\" + c.folderBytes +
                                   "\\" + c.resultBytes + c.batchName + ".txt\"\r\n");

    // cmd.exe's exit code is not checked. Only the result file tells, and it should appear for the
    // OEM batch alone.
    test::RunProgram({"cmd.exe", "/c", batch});
    EXPECT_EQ(Exists(result), c.oem) << c.batchName;
    if (!c.oem) continue;
    // The word arrived whole: Windows writes it in the console's OEM code
    // page, Wine's cmd.exe in the ANSI one.
    const std::string written = ReadFile(result);
    EXPECT_TRUE(written == oemWord + "\r\n" || written == ansiWord + "\r\n") << written;
  }
}

}  // namespace
}  // namespace vornel
