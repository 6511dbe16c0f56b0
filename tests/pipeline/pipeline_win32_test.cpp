// The whole pipeline under Windows: vornel-watch.exe runs the test engine
// through FRCMD.bat and the real cmd.exe for an image in a Cyrillic,
// blank-holding hot folder; the engine asks the shell to open its page,
// the association (set by the buttons through cmd.exe) starts Vornel.exe as
// the relay, and the watcher takes the page and writes the image's text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "association/association_commands.h"
#include "files/text_files.h"
#include "platform/codepage.h"
#include "pipeline/page_acceptance.h"
#include "platform/paths.h"
#include "settings/front_end.h"
#include "settings/settings_store.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

// Files are named through the ANSI calls, as the program names them.
std::string AnsiFileBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool AnsiWriteFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

class PipelineWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& folder : {program, hot}) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (const char* name : {"Vornel.exe", "vornel-watch.exe", "vornel-test-engine.exe"})
      ASSERT_TRUE(CopyFileA((BuildBinDir() + "\\" + name).c_str(), (program + name).c_str(), FALSE));
    char current[MAX_PATH + 1];
    GetCurrentDirectoryA(sizeof current, current);
    oldDirectory = current;
    ASSERT_TRUE(SetCurrentDirectoryA(program.c_str()));
    RegisterOwnFileType(frontEnd, program);
    AssociateHtmWithOwnType(frontEnd);
  }
  void TearDown() override {
    ResetHtmAssociation(frontEnd);
    SetCurrentDirectoryA(oldDirectory.c_str());
  }

  TempDir dir;
  std::string program = dir / "program\\";
  std::string hot = dir / Utf8ToAnsi("Горячая папка");
  std::string oldDirectory;
  StateFrontEnd frontEnd;
};

TEST_F(PipelineWindows, AnImageBecomesTextThroughEngineShellAndRelay) {
  StateFrontEnd settings;
  settings.CurrentSettings().hotFolder = hot;
  settings.CurrentSettings().engineCommand = "\"" + program + "vornel-test-engine.exe\" %ImgF%";
  settings.CurrentSettings().limitSeconds = 30;
  std::string error;
  ASSERT_TRUE(SettingsSaveTo(settings, program, error)) << error;
  ASSERT_TRUE(AnsiWriteFile(hot + "\\scan 1.png", "hello from the scanner\r\n"));

  std::string output;
  EXPECT_EQ(RunProgram({program + "vornel-watch.exe", "--once"}, {}, program, &output), 0) << output;
  const std::string text = AnsiFileBytes(hot + "\\scan 1.txt");
  EXPECT_NE(text.find("Page of scan 1.png"), std::string::npos) << text << "\n" << output;
  EXPECT_NE(text.find("hello from the scanner"), std::string::npos) << text;
  // The batch held the image's quoted path in OEM bytes.
  EXPECT_NE(AnsiFileBytes(program + "FRCMD.bat").find(ToOem(hot)), std::string::npos);
  EXPECT_FALSE(AnsiFileBytes(program + "Flag.txt").size() > 0);
}

// An engine started under another account with that account's profile
// writes into the profile's temporary folder: it is among the default page
// folders, beside the system's. Wine's logon is a stub that starts every
// program as the current user, so the account here is the current one,
// whose profile Wine knows: its temporary folder is where our own programs
// write.
TEST(PageFoldersWindows, AnotherAccountsProfileTemporaryFolderIsAmongTheDefaults) {
  char name[256];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &size));
  Settings settings;
  settings.otherAccountUser = name;
  const std::vector<std::string> folders = EnginePageFolders(settings);
  const auto own = CanonicalPath(AccountTemporaryFolder());
  const auto system = CanonicalPath(SystemTemporaryFolder());
  ASSERT_TRUE(own && system);
  EXPECT_EQ(folders, (std::vector<std::string>{*own, *system}));
}

}  // namespace
}  // namespace vornel::test
