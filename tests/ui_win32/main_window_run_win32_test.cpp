// What only the native window's runs show (the runs both windows share are
// tests/window/window_run_test.cpp): a real run through cmd.exe under a
// Russian Windows, the interactive start's message loop ending with the
// settings saved, and the association buttons writing their batch files.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/ui_win32/window_test_support_win32.h"
#include "association/association_commands.h"
#include "pipeline/headless_front_end.h"
#include "platform/paths.h"
#include "platform/wide_win32.h"
#include "pipeline/front_end.h"
#include "window_layout/core_actions.h"
#include "ui_win32/wide_text.h"

namespace vornel::test {
namespace {

class NativeRun : public testing::Test {
 protected:
  void SetUp() override {
    // A workspace of its own: tests side by side do not share a run lock.
    form_.Open(CoreWindowActions(WorkspaceIn(form_.programFolder())));
    SendMessageW(form_.Control("EditDirImg"), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(Utf16FromUtf8(hot_.path()).c_str()));
  }

  TempDir hot_;
  NativeWindowUnderTest form_;
};

// A real run in the window under a Russian Windows: the test engine through
// cmd.exe, the shell and the relay. Every line the window shows is read back
// from its controls and compared with the text a Russian user expects.
TEST_F(NativeRun, ARealRunShowsItsLinesInRussian) {
  const std::string program = form_.programFolder();
  for (const char* name : {"Vornel.exe", "vornel-test-engine.exe"})
    ASSERT_TRUE(CopyFileW(vornel::Wide(BuildBinDir() + "\\" + name).c_str(), vornel::Wide(program + name).c_str(), FALSE));
  HeadlessFrontEnd association;
  RegisterOwnFileType(association, association, program);
  AssociateHtmWithOwnType(association, association);
  WriteFile(hot_ / "скан 1.png", "Привет, мир\r\n");
  const std::wstring engine = vornel::Wide("\"" + program + "vornel-test-engine.exe\" %ImgF%");
  SendMessageW(form_.Control("EditCmdFR"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(engine.c_str()));
  SendMessageW(form_.Control("SpinEditMaxWait"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"30"));

  SendMessageW(form_.Control("ButtonStartOne"), BM_CLICK, 0, 0);
  // The run goes on in the window's message loop.
  while (form_.window().Controller().CurrentRun().running) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    form_.window().Controller().DispatchEvents();
  }
  ResetHtmAssociation(association, association);

  const std::string handled = "обработан файл " + hot_ / "скан 1.png";
  const std::string log = Utf8FromUtf16(TextOf(form_.Control("MLog")));
  EXPECT_NE(log.find(handled), std::string::npos) << log;
  EXPECT_EQ(log.find("Ошибка"), std::string::npos) << log;
  wchar_t status[1024] = {};
  SendMessageW(FindWindowExW(form_.window().Handle(), nullptr, STATUSCLASSNAMEW, nullptr), SB_GETTEXTW,
               0, reinterpret_cast<LPARAM>(status));
  EXPECT_EQ(Utf8FromUtf16(status), handled);
  EXPECT_EQ(Utf8FromUtf16(TextOf(form_.Control("MemoLastTxt"))),
            "Page of скан 1.png\r\n\r\nПривет, мир");
  EXPECT_EQ(ReadFile(hot_ / "скан 1.txt"), "Page of \xF1\xEA\xE0\xED 1.png\r\n\r\n"
                                           "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n");  // in CP1251
}

// This thread's main window (tests running side by side have their own).
HWND ThreadMainWindow() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (ClassOf(window) == L"VornelMainWindow") *reinterpret_cast<HWND*>(found) = window;
        return *reinterpret_cast<HWND*>(found) == nullptr;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The interactive start: the message loop runs until the window is closed,
// here by Exit during a run, and "ops.txt" is written on the way out.
TEST(NativeInteractiveStart, ExitDuringARunEndsTheProgramWithTheSettingsSaved) {
  TempDir programFolder;
  TempDir currentDir;
  ScopedCurrentDirectory inCurrentDir(currentDir.path());
  const std::string folder = programFolder.path() + "\\";
  TempDir hot;
  // A run needs an engine command; the folder stays empty, so the run goes on
  // until Exit.
  WriteFile(folder + "ops.txt", "EditDirImg.Text=" + hot.path() + "\r\nEditCmdFR.Text=engine %ImgF%\r\n");
  int step = 0;
  bool sawRun = false;
  Repeating driver(50, [&] {
    HWND window = ThreadMainWindow();
    if (!window || step > 1) return;
    auto find = [window](const wchar_t* text) {
      struct Search {
        const wchar_t* text;
        HWND found;
      } search{text, nullptr};
      EnumChildWindows(
          window,
          [](HWND child, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            if (TextOf(child) == search.text) search.found = child;
            return search.found == nullptr;
          },
          reinterpret_cast<LPARAM>(&search));
      return search.found;
    };
    if (step == 0) {
      ++step;
      SendMessageW(find(Wide("Запуск! (Start Hot Folder)").c_str()), BM_CLICK, 0, 0);
    } else if (step == 1) {
      ++step;
      sawRun = !IsWindowEnabled(find(Wide("Запуск! (Start Hot Folder)").c_str()));
      SendMessageW(find(Wide("Был рад Вам почочь! Выход-Exit  тут :)").c_str()), BM_CLICK, 0, 0);
    }
  });
  EXPECT_EQ(RunMainWindow(folder, CoreWindowActions(WorkspaceIn(folder))), 0);
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(sawRun);
  const std::string ops = ReadFile(folder + "ops.txt");
  EXPECT_NE(ops.find("EditDirImg.Text=" + hot.path() + "\r\n"), std::string::npos) << ops;
  EXPECT_NE(ops.find("SpinEditMaxWait.Value=120\r\n"), std::string::npos) << ops;
  EXPECT_EQ(ThreadMainWindow(), nullptr);
}

// Each association button runs its batch file through the real cmd.exe;
// the files land in the current directory. Each button, and STOP, says in
// the log what it did: one line, read back from the window's log.
TEST(NativeAssociation, ButtonsWriteAndRunTheirBatchFilesAndSayWhatTheyDid) {
  // ".htm" starts with the system's type, as on a Windows that opens pages,
  // whatever an earlier test or a fresh Wine prefix left.
  HeadlessFrontEnd before;
  ResetHtmAssociation(before, before);
  NativeWindowUnderTest form;
  form.Open(CoreWindowActions());
  struct Button {
    const char* control;
    const char* batchFile;  // null: none
    const char* command;    // a word the batch file's line holds
    std::string line;       // the start of the log line it adds
  };
  const Button buttons[] = {
      {"ButtonFTYPE", "mFTYPE.bat", "FTYPE HtmForVornel=", "Тип файлов HtmForVornel создан: страницы открывает "},
      {"ButtonSaveAss", "defASSOC.bat", "ASSOC .htm", "Сопоставление .htm=htmlfile сохранено в OldAssosHtm.txt"},
      {"ButtonAppAss", "mASSOC.bat", "ASSOC .htm=HtmForVornel",
       "Файлы .htm открываются этой программой (HtmForVornel)"},
      {"ButtonSaveAss", "defASSOC.bat", "ASSOC .htm",
       "Файлы .htm уже открываются этой программой (HtmForVornel), OldAssosHtm.txt оставлен без изменений"},
      {"ButtonRestoreAss", "oASSOC.bat", "ASSOC", "Сопоставление .htm=htmlfile восстановлено из OldAssosHtm.txt"},
      {"ButtonASSOCHtm", "dASSOC.bat", "ASSOC .htm=htmlfile", "Выполнена команда ASSOC .htm=htmlfile"},
      {"ButtonStop", nullptr, nullptr, "STOP: прогон не идёт, останавливать нечего"},
  };
  // A first start: its one line names the engine.
  const std::vector<std::string>& log = form.window().Controller().CurrentRun().log;
  ASSERT_EQ(log, std::vector<std::string>{OwnEngineFirstStartLine(ProgramFolder())});
  std::size_t lines = log.size();
  for (const Button& button : buttons) {
    SCOPED_TRACE(button.control);
    SendMessageW(form.Control(button.control), BM_CLICK, 0, 0);
    if (button.batchFile) {
      const std::string path = form.currentDir() / button.batchFile;
      ASSERT_TRUE(Exists(path));
      EXPECT_NE(ReadFile(path).find(button.command), std::string::npos) << ReadFile(path);
    }
    const std::wstring shown = TextOf(form.Control("MLog"));
    ASSERT_EQ(log.size(), ++lines);
    EXPECT_EQ(log.back().rfind(button.line, 0), 0u) << log.back();
    EXPECT_NE(shown.find(Wide(button.line.c_str())), std::wstring::npos);
  }
  // ".htm" goes back to the system's type whatever happened.
  HeadlessFrontEnd reset;
  ResetHtmAssociation(reset, reset);
}

// (3) without (2): the association in force is saved first, as (2) would,
// and the line says so; (4) then brings it back. Once saved, (3) leaves the
// saved one alone.
TEST(NativeAssociation, ApplyingWithNothingSavedSavesTheUsersAssociationFirst) {
  HeadlessFrontEnd before;
  ResetHtmAssociation(before, before);
  NativeWindowUnderTest form;
  form.Open(CoreWindowActions());
  // After the first start's line that names the engine, a line a button.
  const std::vector<std::string>& log = form.window().Controller().CurrentRun().log;
  ASSERT_EQ(log, std::vector<std::string>{OwnEngineFirstStartLine(ProgramFolder())});
  for (const char* button : {"ButtonFTYPE", "ButtonAppAss"}) SendMessageW(form.Control(button), BM_CLICK, 0, 0);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2],
            "Файлы .htm открываются этой программой (HtmForVornel); прежнее сопоставление .htm=htmlfile "
            "сначала сохранено в OldAssosHtm.txt, как кнопкой (2)");
  // As ASSOC printed it: Wine's with a blank before the "=".
  const std::string saved = ReadFile(form.currentDir() / "OldAssosHtm.txt");
  EXPECT_TRUE(saved == ".htm =htmlfile\r\n" || saved == ".htm=htmlfile\r\n") << saved;
  SendMessageW(form.Control("ButtonAppAss"), BM_CLICK, 0, 0);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3], "Файлы .htm открываются этой программой (HtmForVornel)");
  SendMessageW(form.Control("ButtonRestoreAss"), BM_CLICK, 0, 0);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4], "Сопоставление .htm=htmlfile восстановлено из OldAssosHtm.txt");
  HeadlessFrontEnd reset;
  ResetHtmAssociation(reset, reset);
}

}  // namespace
}  // namespace vornel::test
