// The whole pipeline under Windows with names a Russian Windows keeps in
// its ANSI code page: Cyrillic, cmd.exe's special characters and blanks,
// and a path of 300 characters. Run under Wine as a Russian Windows (ANSI
// 1251, OEM 866).
#include "tests/pipeline/pipeline_win32_fixture.h"

#include "pipeline/page_acceptance.h"
#include "platform/paths.h"

namespace vornel::test {
namespace {

TEST_F(PipelineWindows, ImagesOfAnyNameBecomeTextThroughEngineShellAndRelay) {
  const std::string longName = "long " + std::string(240, 'x') + ".png";
  ASSERT_GT(hot.size() + 1 + longName.size(), 300u);
  const std::vector<std::string> names = {"scan 1.png", "скан ёж.png", "100% & ^caret! a.png", longName};
  // "€" and Greek: the page's text is more than CP1251 holds.
  RunOverImages(names, "€100 Ελληνικά");
  ASSERT_EQ(texts.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // UTF-8 with its byte-order mark: no character of the text is lost.
    EXPECT_EQ(texts[i], "\xEF\xBB\xBFPage of " + names[i] + "\r\n\r\n€100 Ελληνικά\r\n") << names[i];
  }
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
