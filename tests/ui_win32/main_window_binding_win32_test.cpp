// What only the native window's binding shows (the cases both windows share
// are tests/window/window_binding_test.cpp): "ops.txt" and "NameForm.txt"
// in the ANSI code page, the limit's arrows, a page with a script and a
// picture, the folder browser and the message box.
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


// ops.txt is in the ANSI code page on disk, and reads back the same.
TEST(NativeSettings, OpsTxtHoldsACyrillicFolderInTheAnsiCodePage) {
  NativeWindowUnderTest form;
  TempDir hot;
  const std::wstring hotFolder = Utf16FromUtf8(hot.path()) + Wide("\\Папка 1");
  form.Open(CoreWindowActions());
  Type(form.Control("EditDirImg"), hotFolder);
  form.Destroy();
  // "Папка 1" in CP1251.
  const std::string ops = ReadFile(form.programFolder() + "ops.txt");
  const std::string line = "EditDirImg.Text=" + hot.path() + "\\\xCF\xE0\xEF\xEA\xE0 1\r\n";
  EXPECT_NE(ops.find(line), std::string::npos) << ops;
  form.Open(CoreWindowActions());
  EXPECT_EQ(TextOf(form.Control("EditDirImg")), hotFolder);
}

// The file is read in the ANSI code page (the caption itself is
// tests/window/window_binding_test.cpp's).
TEST(NativeSettings, NameFormTxtPrefixesTheCaption) {
  NativeWindowUnderTest form;
  // The file is in the ANSI code page: "Сервер 2" in CP1251.
  WriteFile(form.currentDir() / "NameForm.txt", "\xD1\xE5\xF0\xE2\xE5\xF0 2\r\n");
  form.Open(CoreWindowActions());
  EXPECT_EQ(TextOf(form.window().Handle()), Wide("Сервер 2 - ") + Wide(kDesignCaption));
}

// The arrows step the limit (its typed texts are
// tests/window/window_binding_test.cpp's).
TEST(NativeSettings, ArrowsStepTheLimit) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  const Settings& settings = window.Controller().CurrentSettings();
  HWND arrows = FindWindowExW(GetParent(form.Control("SpinEditMaxWait")), nullptr,
                              L"msctls_updown32", nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(SendMessageW(arrows, UDM_GETBUDDY, 0, 0),
            reinterpret_cast<LRESULT>(form.Control("SpinEditMaxWait")));
  SendMessageW(arrows, UDM_SETPOS32, 0, 12);
  EXPECT_EQ(settings.limitSeconds, 12);
}

TEST(NativeFrontEnd, PageShowsItsTextAndFetchesNothing) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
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
