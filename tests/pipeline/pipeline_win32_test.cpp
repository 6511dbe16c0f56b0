// The whole pipeline under Windows with names a Russian Windows keeps in
// its ANSI code page: Cyrillic, cmd.exe's special characters and blanks,
// and a path of 300 characters. Run under Wine as a Russian Windows (ANSI
// 1251, OEM 866).
#include "tests/pipeline/pipeline_win32_fixture.h"

#include <thread>

#include "pipeline/page_acceptance.h"
#include "platform/codepage.h"
#include "platform/logon.h"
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

// vornel-watch.exe's output is its log, in UTF-8: the lines the batch and
// the engine print (cmd.exe's echo of each command, in the OEM code page)
// are not the runner's and do not reach it.
TEST_F(PipelineWindows, TheRunnersOutputIsItsLogAloneInUtf8) {
  const std::string output = RunOverImages({"скан ёж.png"}, "Жар");
  EXPECT_TRUE(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, output.data(), static_cast<int>(output.size()),
                                  nullptr, 0) > 0)
      << output;
  EXPECT_EQ(output.find("vornel-test-engine"), std::string::npos) << output;
  EXPECT_NE(output.find("обработан файл " + hot + "\\скан ёж.png"), std::string::npos) << output;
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

// A page of the user's own, opened through the association while an engine
// works: the runner refuses it with a line and opens it with the file type
// saved before button (3), whose open command cmd.exe runs: here one that
// records the page it was given.
TEST_F(PipelineWindows, AUsersPageOpenedDuringAnEngineWaitOpensWithTheSavedFileType) {
  const std::string record = dir / "opened.txt";
  const std::wstring command = Wide("cmd.exe /c echo %1>\"" + record + "\"");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"VornelStandIn\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  ASSERT_TRUE(WriteFileW(program + "OldAssosHtm.txt", ".htm=VornelStandIn\r\n"));
  const std::string page = dir / "letter.htm";
  ASSERT_TRUE(WriteFileW(page, "<p>my letter</p>"));
  const std::string engineArguments = dir / "engine arguments.txt";
  const std::string handedOver = dir / "handed over";
  // The engine's temporary folder is not the one that holds the user's page.
  const std::string engineTemporary = dir / "engine temporary";
  ASSERT_TRUE(CreateDirectoryW(Wide(engineTemporary).c_str(), nullptr));

  // Once the engine works, the user opens the page; the engine writes its
  // own page only after that.
  std::thread user([&] {
    for (int attempt = 0; attempt < 1200 && !ExistsW(engineArguments); ++attempt) Sleep(50);
    RunProgram({program + "Vornel.exe", page});
    WriteFileW(handedOver, "");
  });
  const std::string output = WatchOnce(RunSettings(), {"a.png"}, "alpha",
                                       {"VORNEL_TEST_ENGINE_ARGLOG=" + engineArguments,
                                        "VORNEL_TEST_ENGINE_WAIT_FOR=" + handedOver, "TEMP=" + engineTemporary,
                                        "TMP=" + engineTemporary});
  user.join();
  EXPECT_NE(output.find("Ошибка , страница " + page + " не из папки программы распознавания"), std::string::npos)
      << output;
  std::string opened;
  for (int attempt = 0; attempt < 300 && opened.empty(); ++attempt) {
    opened = FileBytesW(record);
    if (opened.empty()) Sleep(100);
  }
  EXPECT_EQ(opened, page + "\r\n");
  EXPECT_NE(FileBytesW(hot + "\\a.txt").find("Page of a.png"), std::string::npos) << output;
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"VornelStandIn");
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

// An account that has never logged on has no profile yet: its first start
// makes one. The profile's temporary folder is then found, not the answer
// of the first look-up kept for the rest of the process.
TEST(PageFoldersWindows, AProfileMadeAfterTheFirstLookUpIsFound) {
  wchar_t profiles[MAX_PATH] = {};
  DWORD size = sizeof profiles;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                         L"ProfilesDirectory", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                         profiles, &size),
            ERROR_SUCCESS);
  wchar_t expanded[MAX_PATH] = {};
  ASSERT_GT(ExpandEnvironmentStringsW(profiles, expanded, MAX_PATH), 0u);
  const std::string user = "vornel-later-" + std::to_string(GetCurrentProcessId());
  const std::string profile = Utf8(expanded) + "\\" + user;
  const std::string before = OtherAccountTemporaryFolder(user, "");
  ASSERT_TRUE(CreateDirectoryW(Wide(profile).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Wide(profile + "\\Temp").c_str(), nullptr));
  const std::string after = OtherAccountTemporaryFolder(user, "");
  RemoveDirectoryW(Wide(profile + "\\Temp").c_str());
  RemoveDirectoryW(Wide(profile).c_str());
  EXPECT_NE(before, profile + "\\Temp");
  EXPECT_EQ(after, profile + "\\Temp");
}

}  // namespace
}  // namespace vornel::test
