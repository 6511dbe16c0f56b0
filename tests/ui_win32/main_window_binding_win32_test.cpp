// The native window bound to its settings and its front end: "ops.txt" and
// "NameForm.txt" through the real controls, edits taking effect at once,
// the log, status line, last text and page view, the folder browser and
// the message box.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/codepage.h"
#include "settings/run_state.h"
#include "settings/setting_bindings.h"
#include "tests/ui_win32/window_test_support_win32.h"
#include "window_layout/core_actions.h"
#include "ui_win32/wide_text.h"

namespace vornel::test {
namespace {

void Type(HWND edit, const std::wstring& text) {
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// ops.txt is written by the window's destruction and read by its creation,
// through the real settings store; the controls show and change it.
TEST(NativeSettings, OpsTxtIsSavedFromTheControlsAndShownInThemAgain) {
  NativeWindowUnderTest form;
  TempDir hot;
  const std::wstring hotFolder = Utf16FromUtf8(hot.path()) + Wide("\\Папка 1");
  {
    form.Open(CoreWindowActions());
    Type(form.Control("EditDirImg"), hotFolder);
    Type(form.Control("EditCmdFR"), L"\"C:\\FR 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser");
    Type(form.Control("EditPathSaveHtml"), L"C:\\Archive");
    Type(form.Control("EditUserName"), L"ocr");
    Type(form.Control("EditPassword"), L"Secret-1");
    Type(form.Control("SpinEditMaxWait"), L"45");
    SendMessageW(form.Control("CheckBoxDelImg"), BM_CLICK, 0, 0);
    SendMessageW(form.Control("CkBoxDivDir"), BM_CLICK, 0, 0);
    form.Destroy();
  }
  // ops.txt is in the ANSI code page on disk: "Папка 1" in CP1251.
  const std::string ops = ReadFile(form.programFolder() + "ops.txt");
  for (const std::string& line :
       {"EditDirImg.Text=" + hot.path() + "\\\xCF\xE0\xEF\xEA\xE0 1", std::string("EditPathSaveHtml.Text=C:\\Archive"),
        std::string("CheckBoxDelImg.Checked=1"), std::string("CBoxSaveHtml.Checked=0"),
        std::string("CkBoxDivDir.Checked=1"), std::string("SpinEditMaxWait.Value=45"),
        std::string("EditUserName.Text=ocr")}) {
    EXPECT_NE(ops.find(line + "\r\n"), std::string::npos) << line << " in\n" << ops;
  }
  EXPECT_EQ(ops.find("Secret-1"), std::string::npos) << "the password is stored protected";

  form.Open(CoreWindowActions());
  EXPECT_EQ(TextOf(form.Control("EditDirImg")), hotFolder);
  EXPECT_EQ(TextOf(form.Control("EditCmdFR")), L"\"C:\\FR 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser");
  EXPECT_EQ(TextOf(form.Control("EditPassword")), L"Secret-1");
  EXPECT_EQ(TextOf(form.Control("SpinEditMaxWait")), L"45");
  EXPECT_TRUE(Checked(form.Control("CheckBoxDelImg")));
  EXPECT_FALSE(Checked(form.Control("CBoxSaveHtml")));
  EXPECT_TRUE(Checked(form.Control("CkBoxDivDir")));
  EXPECT_EQ(form.window().Controller().CurrentSettings().limitSeconds, 45);
}

TEST(NativeSettings, NameFormTxtPrefixesTheCaption) {
  NativeWindowUnderTest form;
  // The file is in the ANSI code page: "Сервер 2" in CP1251.
  WriteFile(form.currentDir() / "NameForm.txt", "\xD1\xE5\xF0\xE2\xE5\xF0 2\r\n");
  form.Open(CoreWindowActions());
  EXPECT_EQ(TextOf(form.window().Handle()), Wide("Сервер 2 - ") + Wide(kDesignCaption));
}

// Every edit reaches the settings at once, so that a run reads the value
// of the moment; the limit is what its text says, 0 while it is no number.
TEST(NativeSettings, EditsTakeEffectAtOnce) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  const Settings& settings = window.Controller().CurrentSettings();
  // Every control the binding table names, each through its own kind of
  // edit; the limit's texts follow.
  for (const SettingBinding& binding : SettingBindings()) {
    if (!ShownInWindow(binding)) continue;
    SCOPED_TRACE(binding.control);
    HWND control = form.Control(binding.control);
    ASSERT_NE(control, nullptr);
    if (const auto* text = std::get_if<std::string Settings::*>(&binding.member)) {
      Type(control, Wide("D:\\Скан ") + Wide(binding.control));
      EXPECT_EQ(settings.*(*text), std::string("D:\\Скан ") + binding.control);
    } else if (const auto* flag = std::get_if<bool Settings::*>(&binding.member)) {
      SendMessageW(control, BM_CLICK, 0, 0);
      EXPECT_TRUE(settings.*(*flag));
      SendMessageW(control, BM_CLICK, 0, 0);
      EXPECT_FALSE(settings.*(*flag));
    }
  }
  struct LimitCase {
    const wchar_t* text;
    int limit;
  };
  for (const LimitCase& limit : {LimitCase{L"7", 7}, LimitCase{L"-5", -5}, LimitCase{L"", 0},
                                 LimitCase{L"-", 0}, LimitCase{L"300", 300}}) {
    Type(form.Control("SpinEditMaxWait"), limit.text);
    EXPECT_EQ(settings.limitSeconds, limit.limit);
  }
  // The arrows step the limit as well.
  HWND arrows = FindWindowExW(GetParent(form.Control("SpinEditMaxWait")), nullptr,
                              L"msctls_updown32", nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(SendMessageW(arrows, UDM_GETBUDDY, 0, 0),
            reinterpret_cast<LRESULT>(form.Control("SpinEditMaxWait")));
  SendMessageW(arrows, UDM_SETPOS32, 0, 12);
  EXPECT_EQ(settings.limitSeconds, 12);
}

TEST(NativeFrontEnd, LogStatusLastTextAndPageShowWhatThePipelineSays) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  window.Controller().AddLog(std::string("обработан файл C:\\scan\\a.jpg"));
  window.Controller().AddLog(std::string("Ошибка , нет файла"));
  EXPECT_EQ(TextOf(form.Control("MLog")),
            Wide("обработан файл C:\\scan\\a.jpg\r\nОшибка , нет файла"));
  EXPECT_EQ(window.Controller().CurrentRun().log.size(), 2u);

  window.Controller().SetStatus(std::string("Загрузка... (Load)"));
  wchar_t status[256] = {};
  SendMessageW(form.Control("StatusBar"), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_EQ(std::wstring(status), Wide("Загрузка... (Load)"));

  window.Controller().SetLastText(std::string("Строка 1\r\nСтрока 2\r\n"));
  EXPECT_EQ(TextOf(form.Control("MemoLastTxt")), Wide("Строка 1\r\nСтрока 2\r\n"));

  // The page's text, with nothing it refers to fetched: a picture that
  // names a file that would be opened or a script leaves no trace.
  TempDir pictures;
  const std::string picture = pictures / "page.jpg";
  window.Controller().ShowPage("<html><head><meta charset=\"utf-8\"><script>document.write('x')</script></head>"
                  "<body><p>Первая строка</p><img src=\"file:///" + picture +
                  "\"><p>Вторая</p></body></html>");
  const std::wstring page = TextOf(form.Control("WebBrowser"));
  EXPECT_NE(page.find(Wide("Первая строка")), std::wstring::npos) << Utf8FromUtf16(page);
  EXPECT_NE(page.find(Wide("Вторая")), std::wstring::npos);
  EXPECT_EQ(page.find(L"document.write"), std::wstring::npos);
}

// The archive's one message box: its text and nothing else, closed by OK.
TEST(NativeFrontEnd, MessageBoxShowsTheTextUntilClosed) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  std::wstring seen;
  Repeating answer(50, [&] {
    if (HWND box = OpenDialog()) {
      seen = DialogTexts(box);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  });
  window.Controller().ShowMessage(std::string("Невозможно создать каталог - C:\\Archive\\ab"));
  EXPECT_NE(seen.find(Wide("Невозможно создать каталог - C:\\Archive\\ab")), std::wstring::npos)
      << Utf8FromUtf16(seen);
}

// The classic folder browser: its prompt, no button for new folders,
// centred on the monitor, the field's folder selected when it opens; OK
// puts the chosen folder into the field, Cancel leaves the field alone.
TEST(NativeFolderPicker, OpensOnTheFieldsFolderAndFillsItOnlyWhenConfirmed) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  TempDir start;
  const std::wstring startFolder = Utf16FromUtf8(start.path());
  Type(form.Control("EditDirImg"), startFolder);

  struct Seen {
    std::wstring texts;
    bool newFolderButton = false;
    RECT place{};
    bool ownerDisabled = false;
  } seen;
  auto answerWith = [&](int button) {
    return [&, button] {
      HWND browser = OpenDialog();
      if (!browser) return;
      seen.texts = DialogTexts(browser);
      EnumChildWindows(
          browser,
          [](HWND child, LPARAM found) -> BOOL {
            if (ClassOf(child) == L"Button" && IsWindowVisible(child) &&
                GetDlgCtrlID(child) != IDOK && GetDlgCtrlID(child) != IDCANCEL) {
              *reinterpret_cast<bool*>(found) = true;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&seen.newFolderButton));
      GetWindowRect(browser, &seen.place);
      seen.ownerDisabled = !IsWindowEnabled(window.Handle());
      PostMessageW(browser, WM_COMMAND, button, 0);
    };
  };
  {
    Repeating answer(100, answerWith(IDOK));
    SendMessageW(form.Control("ButtonGetDirImg"), BM_CLICK, 0, 0);
  }
  EXPECT_NE(seen.texts.find(Wide(" Выбор каталога ")), std::wstring::npos) << Utf8FromUtf16(seen.texts);
  EXPECT_FALSE(seen.newFolderButton);
  EXPECT_TRUE(seen.ownerDisabled);
  const int width = seen.place.right - seen.place.left;
  const int height = seen.place.bottom - seen.place.top;
  EXPECT_EQ(seen.place.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(seen.place.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  // OK on the folder selected at the start gives that folder.
  EXPECT_EQ(TextOf(form.Control("EditDirImg")), startFolder);
  EXPECT_EQ(window.Controller().CurrentSettings().hotFolder, start.path());

  // Cancel on a field without an existing folder keeps the field's text.
  Type(form.Control("EditPathSaveHtml"), L"Q:\\nowhere");
  {
    Repeating answer(100, answerWith(IDCANCEL));
    SendMessageW(form.Control("ButtonGetPathSaveHtml"), BM_CLICK, 0, 0);
  }
  EXPECT_EQ(TextOf(form.Control("EditPathSaveHtml")), L"Q:\\nowhere");
  EXPECT_TRUE(IsWindowEnabled(window.Handle()));
}

}  // namespace
}  // namespace vornel::test
