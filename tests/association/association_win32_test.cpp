// The association buttons under Windows, through the real cmd.exe and its
// FTYPE and ASSOC, with a program folder whose name holds Cyrillic letters
// and blanks: the batch files hold OEM bytes, the registry gets our file
// type, and the saved association comes back. Run under
// Wine as a Russian Windows (ANSI 1251, OEM 866).
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "association/association_commands.h"
#include "association/batch_lines.h"
#include "files/text_files.h"
#include "pipeline/headless_front_end.h"
#include "platform/codepage.h"
#include "platform/open_document.h"
#include "platform/run_lock.h"
#include "platform/wide_win32.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

// The default value of a key under HKEY_CLASSES_ROOT; empty when missing.
std::string ClassesValue(const std::string& key) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CLASSES_ROOT, Wide(key).c_str(), nullptr, RRF_RT_REG_SZ,
                   nullptr, value, &size) != ERROR_SUCCESS)
    return {};
  return Utf8(value);
}

bool FileExistsW(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A program folder of its own with a copy of Vornel.exe, made the current
// directory (the association's files are named relative to it).
class AssociationWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(Wide(program).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Wide(BuildBinDir() + "\\Vornel.exe").c_str(), Wide(program + "Vornel.exe").c_str(), FALSE));
    wchar_t current[MAX_PATH + 1];
    GetCurrentDirectoryW(MAX_PATH + 1, current);
    oldDirectory = current;
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(program).c_str()));
  }
  void TearDown() override {
    // ".htm" goes back to the system's type whatever happened.
    ResetHtmAssociation(frontEnd, frontEnd);
    SetCurrentDirectoryW(oldDirectory.c_str());
    for (const char* name : {"Flag.txt", "mFTYPE.bat", "defASSOC.bat", "mASSOC.bat", "oASSOC.bat",
                             "dASSOC.bat", "OldAssosHtm.txt", "defass.txt", "Vornel.exe"})
      DeleteFileW(Wide(program + name).c_str());
    RemoveDirectoryW(Wide(program).c_str());
  }

  TempDir dir;
  std::string program = dir / "Программа и тесты\\";
  std::wstring oldDirectory;
  HeadlessFrontEnd frontEnd;
};

TEST_F(AssociationWindows, ButtonsChangeTheRegistryThroughCmdAndRestoreTheSavedAssociation) {
  // A fresh prefix has no ".htm" association: the reset button sets it.
  ResetHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile("dASSOC.bat"), "ASSOC .htm=htmlfile\r\n");
  EXPECT_EQ(ClassesValue(".htm"), "htmlfile");

  // (1): the batch line in OEM bytes ("Программа и тесты" in CP866); the
  // registry holds the path.
  RegisterOwnFileType(frontEnd, frontEnd, program);
  EXPECT_EQ(ReadFile("mFTYPE.bat"),
            "FTYPE HtmForVornel=\"" + dir.path() +
                "\\\x8F\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0 \xA8 \xE2\xA5\xE1\xE2\xEB\\Vornel.exe\" %%1\r\n");
  EXPECT_EQ(ClassesValue("HtmForVornel\\shell\\open\\command"), "\"" + program + "Vornel.exe\" %1");

  // (2): Wine's ASSOC writes ".htm =htmlfile", Windows ".htm=htmlfile";
  // either is saved as it came and the scratch file goes.
  SaveHtmAssociation(frontEnd, frontEnd);
  const std::string saved = ReadFile("OldAssosHtm.txt");
  EXPECT_TRUE(saved == ".htm =htmlfile\r\n" || saved == ".htm=htmlfile\r\n") << saved;
  EXPECT_FALSE(FileExistsW(program + "defass.txt"));

  // (3): ".htm" opens with our type, and the shell starts the relay.
  AssociateHtmWithOwnType(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile("mASSOC.bat"), "ASSOC .htm=HtmForVornel\r\n");
  EXPECT_EQ(ClassesValue(".htm"), "HtmForVornel");
  // (2) again while our type is in force keeps the saved association.
  SaveHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile("OldAssosHtm.txt"), saved);

  // The shell opens a page with our type while a run waits: the relay
  // writes its path into "Flag.txt" in its program folder, in the ANSI code
  // page.
  RunLock run;
  int holder = 0;
  std::string error;
  ASSERT_EQ(run.Take(program + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
  const std::string page = dir / "страница1.htm";
  WriteFile(page, "<p>x</p>");
  EXPECT_TRUE(OpenDocument(page));
  std::string flag;
  for (int attempt = 0; attempt < 300 && flag.empty(); ++attempt) {
    flag = ReadFile(program + "Flag.txt");
    if (flag.empty()) Sleep(100);
  }
  EXPECT_EQ(flag, dir.path() + "\\\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0" "1.htm\r\n");

  // (4): the saved association comes back, without Wine's blank.
  RestoreHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile("oASSOC.bat"), "ASSOC .htm=htmlfile\r\n");
  EXPECT_EQ(ClassesValue(".htm"), "htmlfile");
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
}

// The engine of a slot tells its slot through the environment, which the
// shell passes on to the relay the association starts: the relay writes
// that slot's hand-off file; a value that names no slot is outside input and
// counts as none, the page goes to "Flag.txt".
TEST_F(AssociationWindows, TheRelayTheShellStartsWritesTheHandOffFileOfItsEnginesSlot) {
  RegisterOwnFileType(frontEnd, frontEnd, program);
  AssociateHtmWithOwnType(frontEnd, frontEnd);
  RunLock run;
  int holder = 0;
  std::string error;
  ASSERT_EQ(run.Take(program + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
  const std::string page = dir / "страница 2.htm";
  WriteFile(page, "<p>x</p>");
  const struct {
    std::optional<std::string> slot;
    const char* file;
  } cases[] = {{std::nullopt, "Flag.txt"}, {"2", "Flag2.txt"}, {"64", "Flag64.txt"},
               {"02", "Flag.txt"},        {"65", "Flag.txt"},  {"2 ", "Flag.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot.value_or("(not set)"));
    ScopedEnv slot("VORNEL_ENGINE_SLOT", c.slot);
    EXPECT_TRUE(OpenDocument(page));
    std::string flag;
    for (int attempt = 0; attempt < 300 && flag.empty(); ++attempt) {
      flag = ReadFile(program + c.file);
      if (flag.empty()) Sleep(100);
    }
    EXPECT_EQ(flag, dir.path() + "\\\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0 2.htm\r\n");
    for (const std::string& name : NamesIn(program)) {
      if (name.rfind("Flag", 0) == 0) {
        EXPECT_EQ(name, c.file);
      }
    }
    DeleteFileW(Wide(program + c.file).c_str());
  }
}

// The relay takes its argument from the command line by the Windows rule of
// the shell's "%1": quotes group, a backslash is an ordinary character. An
// unquoted "%1" splits a path with blanks: the rest of the command line is
// the path when it names a file and the first argument does not; otherwise
// the first argument is the page and the others are ignored. "Flag.txt" holds it in the ANSI code page (for a path outside
// it see names_win32_test.cpp).
TEST(RelayWindows, TheWholePageArgumentOfTheCommandLineIsHandedOver) {
  TempDir dir;
  const std::string program = dir / "program\\";
  ASSERT_TRUE(CreateDirectoryW(Wide(program).c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Wide(BuildBinDir() + "\\Vornel.exe").c_str(), Wide(program + "Vornel.exe").c_str(), FALSE));
  const std::string page = dir / "стр 1.htm";
  const std::string flag = dir.path() + "\\\xF1\xF2\xF0 1.htm\r\n";  // in CP1251
  const std::string blanks = dir / "Local Settings\\Иван  Петров & 100%! ^.htm";
  const std::string blanksFlag =
      dir.path() + "\\Local Settings\\\xC8\xE2\xE0\xED  \xCF\xE5\xF2\xF0\xEE\xE2 & 100%! ^.htm\r\n";
  ASSERT_TRUE(CreateDirectoryW(Wide(dir / "Local Settings").c_str(), nullptr));
  const std::string plain = dir / "plain.htm";
  const std::string plainFlag = dir.path() + "\\plain.htm\r\n";
  for (const std::string& path : {page, blanks, plain}) WriteFile(path, "<p>x</p>");
  struct Case {
    std::string arguments;
    std::string flag;  // empty: nothing written
  };
  const std::vector<Case> cases = {
      {"\"" + page + "\"", flag},
      {"\"\" \"" + page + "\" ignored", flag},
      // Quoted stretches may follow each other within one argument.
      {"\"" + dir.path() + "\\\"\"стр 1.htm\"", flag},
      // An unquoted "%1": the path with its blanks, trailing blanks dropped.
      {page, flag},
      {blanks + "  ", blanksFlag},
      // A page and one more argument: the page.
      {plain + " extra", plainFlag},
      {plain + " " + page, plainFlag},
      {plain + " \"" + page + "\"", plainFlag},
      {"\"" + dir / "missing.htm" + "\"", ""},
      {"\"" + dir.path() + "\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    DeleteFileW(Wide(program + "Flag.txt").c_str());
    std::wstring commandLine = Wide("\"" + program + "Vornel.exe\" " + c.arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               Wide(dir.path()).c_str(), &startup, &started));
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    EXPECT_EQ(ReadFile(program + "Flag.txt"), c.flag);
  }
}

// A watcher process reading "Flag.txt" shares it with readers only: the
// relay's write is refused while it reads, and the relay retries until the
// reader lets go, then adds its line after the one not read yet.
TEST(RelayWindows, WaitsWhileAWatcherReadsTheFlagAndWritesWhenItLetsGo) {
  TempDir dir;
  const std::string program = dir / "program\\";
  ASSERT_TRUE(CreateDirectoryW(Wide(program).c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Wide(BuildBinDir() + "\\Vornel.exe").c_str(), Wide(program + "Vornel.exe").c_str(), FALSE));
  const std::string page = dir / "page one.htm";
  WriteFile(page, "<p>x</p>");
  WriteFile(program + "Flag.txt", "old\r\n");
  {
    LockHeldByAnotherProcess reader(program + "Flag.txt", /*exclusive=*/false, 1500);
    ASSERT_TRUE(reader.Locked());
    // The relay ends only once its retries got through.
    const DWORD start = GetTickCount();
    EXPECT_EQ(RunProgram({program + "Vornel.exe", page}), 0);
    EXPECT_GE(GetTickCount() - start, 1000u);
  }
  EXPECT_EQ(ReadFile(program + "Flag.txt"), "old\r\n" + page + "\r\n");
}

// With no run waiting in its folder, the relay opens the page with the file
// type saved before button (3): a stand-in class whose open command records
// the page. With a run waiting, a page from the temporary folder is handed
// over.
TEST(RelayWindows, WithNoRunWaitingThePageOpensWithTheSavedFileType) {
  TempDir dir;
  const std::string program = dir / "program\\";
  ASSERT_TRUE(CreateDirectoryW(Wide(program).c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Wide(BuildBinDir() + "\\Vornel.exe").c_str(), Wide(program + "Vornel.exe").c_str(), FALSE));
  const std::string record = dir / "opened.txt";
  const std::string command = "cmd.exe /c echo %1>\"" + record + "\"";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"VornelStandIn\\shell\\open\\command", 0,
                            nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring wideCommand = Wide(command);
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wideCommand.c_str()),
                 static_cast<DWORD>((wideCommand.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  WriteFile(program + "OldAssosHtm.txt", ".htm=VornelStandIn\r\n");
  const std::string page = dir / "page.htm";
  WriteFile(page, "<p>x</p>");

  EXPECT_EQ(RunProgram({program + "Vornel.exe", page}), 0);
  std::string opened;
  for (int attempt = 0; attempt < 300 && opened.empty(); ++attempt) {
    opened = ReadFile(record);
    if (opened.empty()) Sleep(100);
  }
  EXPECT_EQ(opened, page + "\r\n");
  EXPECT_FALSE(FileExistsW(program + "Flag.txt"));

  RunLock run;
  int holder = 0;
  std::string error;
  ASSERT_EQ(run.Take(program + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
  DeleteFileW(Wide(record).c_str());
  EXPECT_EQ(RunProgram({program + "Vornel.exe", page}), 0);
  EXPECT_EQ(ReadFile(program + "Flag.txt"), page + "\r\n");
  EXPECT_FALSE(FileExistsW(record));
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"VornelStandIn");
}

}  // namespace
}  // namespace vornel::test
