// An installed copy under Windows: the installer's mark beside the programs
// sends every file the programs write to %LOCALAPPDATA%\vornel, even where
// the program folder is writable (an elevated start; Wine keeps no access
// rules at all), and its first start makes a hot folder the user sees.
// Real copies of the programs in a folder of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/wide_win32.h"
#include "platform/working_folder.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The user's documents folder, moved for the test as a user may move it:
// the known folder's place in the registry, put back afterwards.
class DocumentsMovedTo {
 public:
  explicit DocumentsMovedTo(const std::string& folder) {
    RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    had_ = RegQueryValueExW(key_, L"Personal", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
           ERROR_SUCCESS;
    old_ = value;
    oldType_ = type;
    Set(Wide(folder), REG_SZ);
  }
  ~DocumentsMovedTo() {
    if (had_) Set(old_, oldType_);
    else RegDeleteValueW(key_, L"Personal");
    RegCloseKey(key_);
  }
  DocumentsMovedTo(const DocumentsMovedTo&) = delete;
  DocumentsMovedTo& operator=(const DocumentsMovedTo&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  void Set(const std::wstring& value, DWORD type) {
    RegSetValueExW(key_, L"Personal", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool had_ = false;
  std::wstring old_;
  DWORD oldType_ = REG_SZ;
};

class InstalledCopyWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& folder : {program, local, hot}) ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    for (const char* name : {"Vornel.exe", "vornel-watch.exe", "vornel_ui.dll"})
      ASSERT_TRUE(CopyFileW(Wide(test::BuildBinDir() + "\\" + name).c_str(), Wide(program + name).c_str(), FALSE));
    WriteFile(page, "<p>x</p>");
  }

  int Run(const std::vector<std::string>& argv, std::string* output = nullptr) {
    return test::RunProgram(argv, {"LOCALAPPDATA=" + local}, dir.path(), output);
  }

  TempDir dir;
  std::string program = dir / "Program Files\\";
  std::string local = dir / "Local";
  std::string working = local + "\\vornel\\";
  std::string hot = dir / "hot";
  std::string page = dir / "page.htm";
  // Where the user's documents are during the test, never the machine's.
  std::string documents = dir / "Мои документы";
  DocumentsMovedTo moved{documents};
};

// With the mark, vornel-watch.exe and the relay meet in the user's folder
// and leave the program folder as it was; without it, a writable program
// folder is the working folder, as for a copy unpacked from the zip.
TEST_F(InstalledCopyWindows, TheMarkKeepsEveryFileInTheUsersFolder) {
  WriteFile(program + kInstalledMarkFileName, "installed\r\n");
  const std::vector<std::string> installed = test::NamesIn(program);
  std::string output;
  // The first start makes the working folder.
  ASSERT_EQ(Run({program + "vornel-watch.exe", "--once"}, &output), 0) << output;
  EXPECT_TRUE(Exists(working)) << output;
  WriteFile(working + "ops.txt", "EditDirImg.Text=" + hot + "\r\n");
  ASSERT_EQ(Run({program + "vornel-watch.exe", "--once"}, &output), 0) << output;
  EXPECT_EQ(Run({program + "Vornel.exe", page}), 0);
  EXPECT_EQ(ReadFile(working + "Flag.txt"), page + "\r\n");
  EXPECT_EQ(test::NamesIn(program), installed);

  // The same copy without the mark works in its program folder.
  DeleteFileW(Wide(program + kInstalledMarkFileName).c_str());
  EXPECT_EQ(Run({program + "Vornel.exe", page}), 0);
  EXPECT_EQ(ReadFile(program + "Flag.txt"), page + "\r\n");
}

// The first start of an installed copy makes "Сканы" in the user's
// documents, a folder the user sees and may write to, its hot folder, and
// says so, as it says which engine it takes; the next start finds the
// folder there and says nothing of it.
TEST_F(InstalledCopyWindows, FirstStartMakesAScansFolderInTheDocuments) {
  WriteFile(program + kInstalledMarkFileName, "installed\r\n");
  const std::string scans = documents + "\\Сканы";
  std::string output;
  ASSERT_EQ(Run({program + "vornel-watch.exe", "--once"}, &output), 0) << output;
  EXPECT_NE(output.find("Создана папка для сканов " + scans), std::string::npos) << output;
  // The engine beside the installed program, and why.
  EXPECT_NE(output.find(test::OwnEngineFirstStartLine(program)), std::string::npos) << output;
  EXPECT_TRUE(Exists(scans));
  output.clear();
  ASSERT_EQ(Run({program + "vornel-watch.exe", "--once"}, &output), 0) << output;
  EXPECT_EQ(output.find("Создана папка"), std::string::npos) << output;
}

// vornel-watch.exe --help names the working folder in Windows's words.
TEST_F(InstalledCopyWindows, HelpNamesTheWindowsWorkingFolder) {
  std::string output;
  ASSERT_EQ(Run({program + "vornel-watch.exe", "--help"}, &output), 0) << output;
  EXPECT_NE(output.find("%LOCALAPPDATA%\\vornel"), std::string::npos) << output;
  EXPECT_EQ(output.find("XDG"), std::string::npos) << output;
  EXPECT_EQ(output.find("~/"), std::string::npos) << output;
}

}  // namespace
}  // namespace vornel
