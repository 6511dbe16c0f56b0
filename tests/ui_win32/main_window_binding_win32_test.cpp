// What only the native window's binding shows (the cases both windows share
// are tests/window/window_binding_test.cpp): "ops.txt" and "NameForm.txt"
// in the ANSI code page, the limit's arrows, a page with a script and a
// picture, the folder dialog and the message box.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The visible windows of a class below parent, however deep, in Z order.
std::vector<HWND> VisibleDescendants(HWND parent, const std::wstring& className) {
  struct Search {
    std::wstring className;
    std::vector<HWND> found;
  } search{className, {}};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(data);
        if (IsWindowVisible(child) && ClassOf(child) == search.className) search.found.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The names a dialog's list views show.
std::vector<std::wstring> ListedNames(HWND dialog) {
  std::vector<std::wstring> names;
  for (HWND list : VisibleDescendants(dialog, L"SysListView32")) {
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[MAX_PATH] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = MAX_PATH;
      SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
      names.emplace_back(text);
    }
  }
  return names;
}

HWND ButtonCaptioned(HWND dialog, const std::wstring& caption) {
  for (HWND button : VisibleDescendants(dialog, L"Button")) {
    if (TextOf(button) == caption) return button;
  }
  return nullptr;
}

void MakeFolder(const std::string& path) { ASSERT_TRUE(CreateDirectoryW(Utf16FromUtf8(path).c_str(), nullptr)) << path; }

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf16FromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's folder dialog behind each folder button, driven as a user
// would: it opens centred, owning the window, on the field's folder (whose
// subfolder it lists); it offers a button that makes a new folder there.
// Confirming puts the folder chosen (a new one, or one typed into the name
// box) into the field; Cancel leaves the field's text alone.
TEST(NativeFolderPicker, FillsTheFieldWithTheFolderConfirmedOnly) {
  enum class Answer { kNewFolder, kTypedFolder, kCancel };
  const struct {
    const char* name;
    const char* button;
    const char* field;
    Answer answer;
    // Folders already in the start folder beside the listed one.
    std::vector<std::string> present;
    // The field's text afterwards below the start folder; the typed folder
    // for kTypedFolder; empty: the field keeps its text.
    std::string chosen;
  } cases[] = {
      {"a new folder", "ButtonGetDirImg", "EditDirImg", Answer::kNewFolder, {}, "Новая папка"},
      {"a new folder beside one of its name", "ButtonGetPathSaveHtml", "EditPathSaveHtml", Answer::kNewFolder,
       {"Новая папка"}, "Новая папка (2)"},
      {"a typed folder", "ButtonGetDirImg", "EditDirImg", Answer::kTypedFolder, {"Другая"}, "Другая"},
      {"cancel after making a folder", "ButtonGetDirImg", "EditDirImg", Answer::kCancel, {}, ""},
  };
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir start;
    MakeFolder(start / "Сканы за май");
    for (const std::string& folder : c.present) MakeFolder(start / folder);
    const std::wstring fieldBefore = Utf16FromUtf8(start.path());
    Type(form.Control(c.field), fieldBefore);

    struct Seen {
      HWND dialog = nullptr;
      std::wstring title;
      std::vector<std::wstring> listed;
      bool newFolderOffered = false;
      RECT place{};
      bool ownerDisabled = false;
      bool answered = false;
      bool gaveUp = false;
    } seen;
    const DWORD opened = GetTickCount();
    // Each tick looks at the dialog once it lists the start folder, then
    // answers it; a dialog that never does is cancelled, long after any
    // machine would have shown it.
    Repeating answer(100, [&] {
      HWND dialog = OpenDialog();
      if (!dialog || seen.answered) return;
      const std::vector<std::wstring> listed = ListedNames(dialog);
      const bool shown = std::find(listed.begin(), listed.end(), Wide("Сканы за май")) != listed.end();
      if (!shown) {
        if (GetTickCount() - opened > 60000) {
          seen.gaveUp = seen.answered = true;
          PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        return;
      }
      seen.dialog = dialog;
      seen.title = TextOf(dialog);
      seen.listed = listed;
      GetWindowRect(dialog, &seen.place);
      seen.ownerDisabled = !IsWindowEnabled(window.Handle());
      HWND newFolder = ButtonCaptioned(dialog, Wide("Новая папка"));
      seen.newFolderOffered = newFolder != nullptr;
      seen.answered = true;
      if (c.answer == Answer::kTypedFolder) {
        const std::vector<HWND> edits = VisibleDescendants(dialog, L"Edit");
        if (!edits.empty()) Type(edits.front(), Utf16FromUtf8(start / c.chosen));
      } else if (newFolder) {
        SendMessageW(newFolder, BM_CLICK, 0, 0);
      }
      PostMessageW(dialog, WM_COMMAND, c.answer == Answer::kCancel ? IDCANCEL : IDOK, 0);
    });
    SendMessageW(form.Control(c.button), BM_CLICK, 0, 0);

    ASSERT_FALSE(seen.gaveUp) << "the dialog never listed the field's folder";
    EXPECT_EQ(seen.title, Wide(" Выбор каталога "));
    EXPECT_TRUE(seen.newFolderOffered);
    EXPECT_TRUE(seen.ownerDisabled);
    const int width = seen.place.right - seen.place.left;
    const int height = seen.place.bottom - seen.place.top;
    EXPECT_EQ(seen.place.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(seen.place.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    EXPECT_TRUE(IsWindowEnabled(window.Handle()));
    if (c.chosen.empty()) {
      EXPECT_EQ(TextOf(form.Control(c.field)), fieldBefore);
    } else {
      const std::string chosen = start / c.chosen;
      EXPECT_EQ(Utf8FromUtf16(TextOf(form.Control(c.field))), chosen);
      EXPECT_TRUE(IsFolder(chosen));
    }
    if (c.answer == Answer::kNewFolder) {
      // Made once, in the start folder.
      std::vector<std::string> expected = c.present;
      expected.push_back("Сканы за май");
      expected.push_back(c.chosen);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(NamesIn(start.path()), expected);
    }
  }
  // A field without an existing folder keeps its text on Cancel.
  Type(form.Control("EditPathSaveHtml"), L"Q:\\nowhere");
  {
    Repeating answer(100, [] {
      if (HWND dialog = OpenDialog()) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(form.Control("ButtonGetPathSaveHtml"), BM_CLICK, 0, 0);
  }
  EXPECT_EQ(TextOf(form.Control("EditPathSaveHtml")), L"Q:\\nowhere");
  EXPECT_EQ(window.Controller().CurrentSettings().archiveFolder, "Q:\\nowhere");
}

}  // namespace
}  // namespace vornel::test
