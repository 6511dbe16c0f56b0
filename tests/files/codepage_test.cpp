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

TEST_F(CodePages, UpperCaseFoldsAsciiLatinAndCyrillic) {
  Use("UTF-8", "UTF-8");
  EXPECT_EQ(AnsiUpperCase("scan_01.jpg"), "SCAN_01.JPG");
  EXPECT_EQ(AnsiUpperCase("скан ёж.jpg"), "СКАН ЁЖ.JPG");
  EXPECT_EQ(AnsiUpperCase("café"), "CAFÉ");
  Use("CP1251", "CP866");
  EXPECT_EQ(AnsiUpperCase("\xF1\xEA\xE0\xED"), "\xD1\xCA\xC0\xCD");  // "скан" in CP1251
}

TEST_F(CodePages, UnrepresentableCharactersBecomeQuestionMarks) {
  Use("CP1251", "CP866");
  EXPECT_EQ(Utf8ToAnsi("Привет €✓"), "\xCF\xF0\xE8\xE2\xE5\xF2 \x88?");
  EXPECT_EQ(ConvertCodePage("a\xFF" "b", "UTF-8", "CP1251"), "a?b");
  EXPECT_EQ(AnsiToUtf8("\xCF\xF0"), "Пр");
}

TEST_F(CodePages, SameCodePageLeavesBytesAlone) {
  Use("UTF-8", "utf-8");
  const std::string invalid = "name\xFF\xFE.jpg";
  EXPECT_EQ(AnsiToOem(invalid), invalid);
}

}  // namespace
}  // namespace vornel
