/*
 * Checks the code-page conversions with the ANSI and OEM code pages chosen through two environment
 * variables. The fixture sets them for each test and clears them in TearDown, so no later test
 * inherits them. Upper-casing must give the same result whichever ANSI page is set. Conversions
 * replace whatever the target page lacks with "?". FitsAnsi and FitsOem report whether every
 * character of a text has a place in that page.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace vornel {
namespace {

// Sets the two code pages for one test and restores the environment after.
class CodePages : public ::testing::Test {
 protected:
  void Use(const char* ansi, const char* oem) {
    test::SetEnv("VORNEL_ANSI_CODEPAGE", ansi);
    test::SetEnv("VORNEL_OEM_CODEPAGE", oem);
  }
  void TearDown() override {
    test::SetEnv("VORNEL_ANSI_CODEPAGE", std::nullopt);
    test::SetEnv("VORNEL_OEM_CODEPAGE", std::nullopt);
  }
};

// The loop repeats every check under three ANSI pages, so upper-casing of Latin, Cyrillic and
// Greek letters must not go through the ANSI page.
TEST_F(CodePages, UpperCaseFoldsAsciiLatinAndCyrillicWhateverTheCodePages) {
  for (const char* ansi : {"UTF-8", "CP1251", "CP1252"}) {
    Use(ansi, "CP866");
    EXPECT_EQ(UpperCase("scan_01.jpg"), "SCAN_01.JPG") << ansi;
    EXPECT_EQ(UpperCase("скан ёж.jpg"), "СКАН ЁЖ.JPG") << ansi;
    EXPECT_EQ(UpperCase("café"), "CAFÉ") << ansi;
    EXPECT_EQ(UpperCase("αβγ"), "ΑΒΓ") << ansi;
  }
}

// ConvertCodePage with an explicit "UTF-8" source also turns the invalid byte into "?", so
// decoding failures and encoding failures get the same mark.
TEST_F(CodePages, UnrepresentableCharactersBecomeQuestionMarks) {
  Use("CP1251", "CP866");
  EXPECT_EQ(Utf8ToAnsi("Привет €✓"), "\xCF\xF0\xE8\xE2\xE5\xF2 \x88?");
  EXPECT_EQ(ConvertCodePage("a\xFF" "b", "UTF-8", "CP1251"), "a?b");
  EXPECT_EQ(AnsiToUtf8("\xCF\xF0"), "Пр");
  EXPECT_EQ(Utf8ToOem("Пр"), "\x8F\xE0");
  EXPECT_EQ(OemToUtf8("\x8F\xE0"), "Пр");
}

// The last row shows that a literal "?" fits both pages, so a "?" in converted text does not by
// itself prove a character was lost.
TEST_F(CodePages, FitsTellsWhetherEveryCharacterHasItsPlace) {
  Use("CP1251", "CP866");
  const struct {
    const char* text;
    bool fitsAnsi;
    bool fitsOem;
  } kCases[] = {
      {"scan 1.png", true, true},
      {"Скан ёж.png", true, true},
      {"€100", true, false},
      {"naïve café", false, false},
      {"Ελληνικά", false, false},
      {"漢字", false, false},
      {"\xF0\x9F\x98\x80", false, false},  // an emoji
      {"?", true, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FitsAnsi(c.text), c.fitsAnsi) << c.text;
    EXPECT_EQ(FitsOem(c.text), c.fitsOem) << c.text;
  }
}

}  // namespace
}  // namespace vornel
