#include "text/ascii.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace vornel {
namespace {

// Under a single-byte locale C's toupper folds Cyrillic letters too; the
// ASCII helpers must leave every byte beyond ASCII as it is all the same.
class AsciiInCyrillicLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    for (const char* name : {"ru_RU.CP1251", "ru_RU.cp1251", "Russian_Russia.1251"})
      if (std::setlocale(LC_CTYPE, name)) return;
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(AsciiInCyrillicLocale, CaseChangesOnlyAsciiLetters) {
  // "Скан" in CP1251 after the ASCII name part.
  const std::string mixed = "Scan-\xD1\xEA\xE0\xED_09.Tif";
  EXPECT_EQ(ToUpperAscii(mixed), "SCAN-\xD1\xEA\xE0\xED_09.TIF");
  EXPECT_EQ(ToLowerAscii(mixed), "scan-\xD1\xEA\xE0\xED_09.tif");
  EXPECT_TRUE(EqualIgnoringAsciiCase("Flag.TXT", "FLAG.txt"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("\xE0", "\xC0"));  // а and А
  EXPECT_FALSE(EqualIgnoringAsciiCase("ops.txt", "ops.txt "));
  EXPECT_FALSE(IsAsciiWhiteSpace('\xA0'));  // a no-break space in CP1251
  EXPECT_FALSE(IsAsciiWhiteSpace('\0'));
}

TEST(TrimAscii, CutsTheGivenBlanksAtBothEndsOnly) {
  const struct {
    const char* text;
    const char* blanks;
    const char* trimmed;
  } cases[] = {
      {" \t key = value \r\n", " \t\n\v\f\r", "key = value"},
      {"\t\r", " \t\n\v\f\r", ""},
      {"", " ", ""},
      {" \tExec\r", " \t", "Exec\r"},  // only the blanks named
      {"\xA0x\xA0", " \t\n\v\f\r", "\xA0x\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimAscii(c.text, c.blanks), c.trimmed) << c.text;
  EXPECT_EQ(TrimAscii("\v x \f"), "x");
}

}  // namespace
}  // namespace vornel
