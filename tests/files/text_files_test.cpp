#include "files/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/locked_file.h"
#include "tests/support/test_support.h"
#include "text/utf16.h"

namespace vornel {
namespace {

using test::ReadFile;
using test::ScopedFakeClock;
using test::TempDir;
using test::WriteFile;

struct ReplaceCase {
  const char* source;
  const char* pattern;
  const char* replacement;
  const char* expected;
};

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  const ReplaceCase cases[] = {
      {"aXbXc", "X", "YY", "aYYbYYc"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "Z", "abc"},
      {"abc", "x", "Z", "abc"},
      {"xx", "x", "xx", "xxxx"},  // text brought in is not searched again
      {"%ImgF% and %ImgF%", "%ImgF%", "'p'", "'p' and 'p'"},
      {"aXa", "x", "-", "aXa"},  // case-sensitive
      {"", "a", "b", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceAll(c.source, c.pattern, c.replacement), c.expected) << c.source << " / " << c.pattern;
  }
}

TEST(TextModel, LinesEndAtCrLfCrOrLfAndNulEndsTheText) {
  const struct {
    std::string input;
    std::string normalized;
  } cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then a lone CR: two line ends
      {"a\r", "a\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {std::string("a\r\0\nb", 5), "a\r\n"},  // the NUL ends the text between CR and LF
      {std::string("one\ntwo\0three\n", 14), "one\r\ntwo\r\n"},
      {std::string("\0x", 2), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeText(c.input), c.normalized) << c.input;
}

class RetryingFiles : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedFakeClock fake;
};

TEST_F(RetryingFiles, LoadReturnsTheLinesWithCrLf) {
  WriteFile(dir / "lf.txt", "first\nsecond");
  EXPECT_EQ(LoadTextRetry(dir / "lf.txt"), "first\r\nsecond\r\n");
  WriteFile(dir / "zero.txt", std::string("kept\r\nx\0lost\r\n", 15));
  EXPECT_EQ(LoadTextRetry(dir / "zero.txt"), "kept\r\nx\r\n");
  EXPECT_TRUE(fake.clock.sleeps.empty());
}

// "<p>Жар</p>" in UTF-16: its NULs are part of its characters.
const std::string kUtf16Le("<\0p\0>\0\x16\x04\x30\x04\x40\x04<\0/\0p\0>\0", 20);
const std::string kUtf16Be("\0<\0p\0>\x04\x16\x04\x30\x04\x40\0<\0/\0p\0>", 20);

TEST(TextEncoding, Utf16IsToldByItsMarkOrItsAsciiAndConvertedToAnsi) {
  const struct {
    const char* what;
    std::string bytes;
    std::string encoding;
    std::string ansi;  // with the ANSI code page UTF-8
  } cases[] = {
      {"UTF-16LE with mark", "\xFF\xFE" + kUtf16Le, "UTF-16LE", "<p>Жар</p>"},
      {"UTF-16BE with mark", "\xFE\xFF" + kUtf16Be, "UTF-16BE", "<p>Жар</p>"},
      {"UTF-16LE without mark", kUtf16Le, "UTF-16LE", "<p>Жар</p>"},
      {"UTF-16BE without mark", kUtf16Be, "UTF-16BE", "<p>Жар</p>"},
      {"UTF-8 with mark", "\xEF\xBB\xBFkey=Жар", "", "key=Жар"},
      {"8-bit text", "key=value\r\n", "", "key=value\r\n"},
      {"8-bit text cut by a NUL", std::string("ab\0cd", 5), "", std::string("ab\0cd", 5)},
      {"short", std::string("a\0", 2), "", std::string("a\0", 2)},
  };
  test::ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "UTF-8");
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16Encoding(c.bytes), c.encoding) << c.what;
    EXPECT_EQ(TextInUtf8(c.bytes), c.ansi) << c.what;
  }
}

// A page reaches the HTML converter as it was written, every byte of it:
// the NULs of UTF-16, a stray NUL in an 8-bit page, its own line breaks.
TEST_F(RetryingFiles, LoadKeepsEveryByteOfAPage) {
  for (const std::string& bytes :
       {"\xFF\xFE" + kUtf16Le, "\xFE\xFF" + kUtf16Be, kUtf16Le, kUtf16Be,
        std::string("<p>first</p>\0<p>second</p>", 26), std::string("\0<p>x</p>", 9),
        std::string("<pre>a\rb\r\nc</pre>")}) {
    WriteFile(dir / "page.htm", bytes);
    EXPECT_EQ(LoadPageRetry(dir / "page.htm"), bytes);
  }
}

TEST_F(RetryingFiles, LoadOfMissingFileGivesEmptyTextAfter21Attempts) {
  EXPECT_EQ(LoadTextRetry(dir / "missing.txt"), "");
  EXPECT_EQ(fake.clock.sleeps, std::vector<unsigned>(21, 200));
  EXPECT_EQ(fake.clock.beeps, 0);
}

TEST_F(RetryingFiles, SaveWritesCrLfAfterEveryLineAndReplacesTheFileWhole) {
  WriteFile(dir / "out.txt", "a much longer old content\r\n");
  ASSERT_TRUE(SaveTextRetry("x\ny", dir / "out.txt"));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "x\r\ny\r\n");
  ASSERT_TRUE(SaveTextRetry("", dir / "out.txt"));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
}

// No text is written through a link: it could lead to any file of the
// user's. A failed write keeps the old text and leaves nothing beside it.
TEST_F(RetryingFiles, SaveIntoMissingFolderFailsAfter21Attempts) {
  EXPECT_FALSE(SaveTextRetry("x", dir / "no/such/folder.txt"));
  EXPECT_EQ(fake.clock.sleeps.size(), 21u);
}

TEST_F(RetryingFiles, SaveOemWritesTheBatchFileInTheOemCodePage) {
  test::ScopedEnv ansiCodePage("VORNEL_ANSI_CODEPAGE", "CP1251");
  test::ScopedEnv oemCodePage("VORNEL_OEM_CODEPAGE", "CP866");
  // "Привет" in CP866.
  ASSERT_TRUE(SaveTextOemRetry("Привет\nC:\\x", dir / "b.bat"));
  EXPECT_EQ(ReadFile(dir / "b.bat"), "\x8F\xE0\xA8\xA2\xA5\xE2\r\nC:\\x\r\n");
}

// The program's own files ("Flag.txt" and the others) are in the ANSI code
// page when every character fits there, else UTF-8 with a byte-order mark;
// read back, either gives the text again.
TEST_F(RetryingFiles, SaveKeepsEveryCharacterOfTheText) {
  test::ScopedEnv ansiCodePage("VORNEL_ANSI_CODEPAGE", "CP1251");
  const struct {
    const char* what;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"ASCII", "Page of scan 1", "Page of scan 1\r\n"},
      {"Russian and the euro sign of CP1251", "Привет €100",
       "\xCF\xF0\xE8\xE2\xE5\xF2 \x88" "100\r\n"},
      {"Greek", "€100 Ελληνικά", "\xEF\xBB\xBF€100 Ελληνικά\r\n"},
      {"Latin beyond CP1251", "naïve café", "\xEF\xBB\xBFnaïve café\r\n"},
      {"an emoji", "ok \xF0\x9F\x98\x80", "\xEF\xBB\xBFok \xF0\x9F\x98\x80\r\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SaveTextRetry(c.text, dir / "NAME.txt")) << c.what;
    EXPECT_EQ(ReadFile(dir / "NAME.txt"), c.bytes) << c.what;
    EXPECT_EQ(LoadTextRetry(dir / "NAME.txt"), c.text + "\r\n") << c.what;
  }
}

// A page's text (NAME.txt) is in the ANSI code page whatever the page
// holds: what the code page cannot hold becomes "?" and is counted. Chosen
// in the settings, every text is UTF-8 with a byte-order mark instead, the
// plain ones too.
TEST_F(RetryingFiles, PageTextKeepsOneEncodingWhateverThePageHolds) {
  test::ScopedEnv ansiCodePage("VORNEL_ANSI_CODEPAGE", "CP1251");
  const struct {
    const char* what;
    std::string text;
    TextEncoding encoding;
    std::string bytes;
    std::size_t replaced;
  } cases[] = {
      {"ASCII", "Page of scan 1", TextEncoding::Ansi, "Page of scan 1\r\n", 0},
      {"Russian and the euro sign of CP1251", "Привет €100", TextEncoding::Ansi,
       "\xCF\xF0\xE8\xE2\xE5\xF2 \x88" "100\r\n", 0},
      {"Greek", "€100 Ελληνικά", TextEncoding::Ansi, "\x88" "100 ????????\r\n", 8},
      {"Latin beyond CP1251 among Russian", "Жар naïve café", TextEncoding::Ansi,
       "\xC6\xE0\xF0 na?ve caf?\r\n", 2},
      {"an emoji is one character", "ok \xF0\x9F\x98\x80!", TextEncoding::Ansi, "ok ?!\r\n", 1},
      {"a replacement character left by a bad byte", "Жар \xEF\xBF\xBD", TextEncoding::Ansi,
       "\xC6\xE0\xF0 ?\r\n", 1},
      {"a question mark of the page is not counted", "why? Ω", TextEncoding::Ansi, "why? ?\r\n", 1},
      {"UTF-8: ASCII", "Page of scan 1", TextEncoding::Utf8, "\xEF\xBB\xBFPage of scan 1\r\n", 0},
      {"UTF-8: Russian", "Привет €100", TextEncoding::Utf8, "\xEF\xBB\xBFПривет €100\r\n", 0},
      {"UTF-8: Greek and an emoji", "Ελληνικά \xF0\x9F\x98\x80", TextEncoding::Utf8,
       "\xEF\xBB\xBFΕλληνικά \xF0\x9F\x98\x80\r\n", 0},
  };
  for (const auto& c : cases) {
    std::size_t replaced = 99;
    ASSERT_TRUE(SavePageTextRetry(c.text, dir / "NAME.txt", c.encoding, replaced)) << c.what;
    EXPECT_EQ(ReadFile(dir / "NAME.txt"), c.bytes) << c.what;
    EXPECT_EQ(replaced, c.replaced) << c.what;
  }
}

TEST(TextEncodingSetting, OnlyUtf8NamesUtf8) {
  for (const char* name : {"UTF-8", "utf-8", "UTF8", "Utf8", " UTF-8\t"})
    EXPECT_EQ(TextEncodingNamed(name), TextEncoding::Utf8) << name;
  for (const char* name : {"", "ANSI", "CP1251", "UTF-16", "UTF-8-BOM"})
    EXPECT_EQ(TextEncodingNamed(name), TextEncoding::Ansi) << name;
}

// The check made before an image is deleted: the file holds its whole
// text, as saved, and nothing else.
TEST_F(RetryingFiles, HoldsSavedTextOnlyWhenTheFileHasTheWholeText) {
  test::ScopedEnv ansiCodePage("VORNEL_ANSI_CODEPAGE", "CP1251");
  const std::string text = "Первая строка\r\nвторая € и Ελληνικά";
  std::size_t replaced = 0;
  for (const TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf8}) {
    ASSERT_TRUE(SavePageTextRetry(text, dir / "NAME.txt", encoding, replaced));
    EXPECT_TRUE(HoldsSavedText(dir / "NAME.txt", text, encoding));
  }
  const std::string whole = ReadFile(dir / "NAME.txt");
  const struct {
    const char* what;
    std::string bytes;
  } changed[] = {
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"one more line", whole + "more\r\n"},
      {"another text", "\xEF\xBB\xBFдругой\r\n"},
  };
  for (const auto& c : changed) {
    WriteFile(dir / "NAME.txt", c.bytes);
    EXPECT_FALSE(HoldsSavedText(dir / "NAME.txt", text, TextEncoding::Utf8)) << c.what;
  }
  EXPECT_FALSE(HoldsSavedText(dir / "missing.txt", text, TextEncoding::Utf8));
  // A NUL would end the text written: such a text is never whole on disk.
  const std::string withNul("a\0b", 3);
  ASSERT_TRUE(SavePageTextRetry(withNul, dir / "NUL.txt", TextEncoding::Utf8, replaced));
  EXPECT_FALSE(HoldsSavedText(dir / "NUL.txt", withNul, TextEncoding::Utf8));
}

TEST_F(RetryingFiles, DeleteMissingOrFolderReturnsFalseAtOnce) {
  EXPECT_FALSE(DeleteFileRetry(dir / "missing"));
  EXPECT_FALSE(DeleteFileRetry(dir.path()));
  EXPECT_TRUE(fake.clock.sleeps.empty());
  EXPECT_EQ(fake.clock.beeps, 0);
}

TEST_F(RetryingFiles, DeleteOfReadOnlyFileBeeps21TimesAndFails) {
  WriteFile(dir / "ro.txt", "x");
  std::filesystem::permissions(dir / "ro.txt", std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::group_write |
                                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  EXPECT_FALSE(DeleteFileRetry(dir / "ro.txt"));
  EXPECT_EQ(fake.clock.sleeps, std::vector<unsigned>(21, 200));
  EXPECT_EQ(fake.clock.beeps, 21);
  EXPECT_TRUE(test::Exists(dir / "ro.txt"));
}

TEST_F(RetryingFiles, LockedFileRefusesEveryHelperWhileTheLockIsHeld) {
  WriteFile(dir / "held.txt", "held\r\n");
  {
    FileLock lock(dir / "held.txt", /*exclusive=*/true);
    ASSERT_TRUE(lock.Locked());
    EXPECT_EQ(LoadTextRetry(dir / "held.txt"), "");
    EXPECT_FALSE(SaveTextRetry("new", dir / "held.txt"));
    EXPECT_FALSE(DeleteFileRetry(dir / "held.txt"));
    EXPECT_EQ(fake.clock.beeps, 21);
    EXPECT_EQ(fake.clock.sleeps.size(), 63u);
  }
  EXPECT_EQ(ReadFile(dir / "held.txt"), "held\r\n");
  {
    // Readers share the file with readers but keep writers out.
    FileLock reader(dir / "held.txt", /*exclusive=*/false);
    EXPECT_EQ(LoadTextRetry(dir / "held.txt"), "held\r\n");
    EXPECT_FALSE(SaveTextRetry("new", dir / "held.txt"));
  }
  EXPECT_TRUE(DeleteFileRetry(dir / "held.txt"));
  EXPECT_FALSE(test::Exists(dir / "held.txt"));
}

// With the real clock: a writer held off by another process gets through
// once the lock goes away, within its 21 attempts.
TEST(RetryingFilesRealTime, WriteSucceedsOnceAnotherProcessReleasesItsLock) {
  TempDir dir;
  const std::string path = dir / "Flag.txt";
  WriteFile(path, "old\r\n");
  test::LockHeldByAnotherProcess writer(path, /*exclusive=*/true, 700);
  ASSERT_TRUE(writer.Locked());
  EXPECT_TRUE(SaveTextRetry("/tmp/page.htm", path));
  EXPECT_EQ(ReadFile(path), "/tmp/page.htm\r\n");
}

}  // namespace
}  // namespace vornel
