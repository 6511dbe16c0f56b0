// The whole pipeline under Windows with names a Russian Windows keeps in
// its ANSI code page: Cyrillic, cmd.exe's special characters and blanks,
// and a path of 300 characters. Run under Wine as a Russian Windows (ANSI
// 1251, OEM 866).
#include "tests/pipeline/pipeline_win32_fixture.h"

#include "pipeline/page_acceptance.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace vornel::test {
namespace {

TEST_F(PipelineWindows, ImagesOfAnyNameBecomeTextThroughEngineShellAndRelay) {
  const std::string longName = "long " + std::string(240, 'x') + ".png";
  ASSERT_GT(hot.size() + 1 + longName.size(), 300u);
  const std::vector<std::string> names = {"scan 1.png", "скан ёж.png", "100% & ^caret! a.png", longName};
  // "€" and Greek: the page's text is more than CP1251 holds.
  const std::string output = RunOverImages(names, "€100 Ελληνικά");
  ASSERT_EQ(texts.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Still in the ANSI code page, as every text is: what it cannot hold
    // is "?", and the log says how much of it there was.
    EXPECT_EQ(texts[i], "Page of " + Utf8ToAnsi(names[i]) + "\r\n\r\n\x88" "100 ????????\r\n") << names[i];
    const std::string image = hot + "\\" + names[i];
    EXPECT_NE(output.find("в " + image.substr(0, image.rfind('.')) +
                          ".txt знаков, которых нет в кодовой странице ANSI, заменено на \"?\": 8"),
              std::string::npos)
        << output;
  }
}

// "TextEncoding=UTF-8" in "ops.txt": every text is UTF-8 with a byte-order
// mark, the one whose characters all fit the ANSI code page too.
TEST_F(PipelineWindows, TextEncodingUtf8WritesEveryTextInUtf8) {
  Settings settings = RunSettings();
  settings.textEncoding = "UTF-8";
  const std::string greek = RunOverImages({"Греческий.png"}, "€100 Ελληνικά", settings);
  const std::string plain = RunOverImages({"Простой.png"}, "Жар 100", settings);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "\xEF\xBB\xBFPage of Греческий.png\r\n\r\n€100 Ελληνικά\r\n");
  EXPECT_EQ(texts[1], "\xEF\xBB\xBFPage of Простой.png\r\n\r\nЖар 100\r\n");
  EXPECT_EQ(greek.find("заменено"), std::string::npos) << greek;
}

// An engine started under another account with that account's profile
// writes into the profile's temporary folder: it is among the default page
// folders, beside the system's. Wine's logon is a stub that starts every
// program as the current user, so the account here is the current one,
// whose profile Wine knows: its temporary folder is where our own programs
// write.
TEST(PageFoldersWindows, AnotherAccountsProfileTemporaryFolderIsAmongTheDefaults) {
  wchar_t name[256];
  DWORD size = 256;
  ASSERT_TRUE(GetUserNameW(name, &size));
  Settings settings;
  settings.otherAccountUser = Utf8(name);
  const std::vector<std::string> folders = EnginePageFolders(settings);
  const auto own = CanonicalPath(AccountTemporaryFolder());
  const auto system = CanonicalPath(SystemTemporaryFolder());
  ASSERT_TRUE(own && system);
  EXPECT_EQ(folders, (std::vector<std::string>{*own, *system}));
}

}  // namespace
}  // namespace vornel::test
