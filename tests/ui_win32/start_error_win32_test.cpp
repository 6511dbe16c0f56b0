// What a user sees when Vornel.exe starts without its window library beside
// it (copied alone, or a damaged install): a message box that names the
// missing file.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/test_support.h"
#include "tests/ui_win32/window_test_support_win32.h"

namespace vornel::test {
namespace {

// The first visible dialog box of another process whose caption is "Vornel".
HWND VornelBoxOfAnotherProcess() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() && IsWindowVisible(window) &&
            ClassOf(window) == L"#32770" && TextOf(window) == L"Vornel") {
          reinterpret_cast<Search*>(data)->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(StartWithoutWindowLibrary, MessageBoxNamesTheMissingLibrary) {
  TempDir folder;
  const std::string program = InstallPrograms(folder.path(), {"Vornel.exe"}) + "Vornel.exe";

  // The box is read and closed from another thread while the program runs.
  std::wstring shown;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < limit) {
      if (HWND box = VornelBoxOfAnotherProcess()) {
        shown = DialogTexts(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::string output;
  const int status = RunProgram({program}, {}, folder.path(), &output, 90);
  done = true;
  reader.join();

  EXPECT_EQ(status, 1);
  EXPECT_NE(shown.find(L"vornel_ui.dll"), std::wstring::npos) << output;
  EXPECT_NE(shown.find(L"cannot load the window"), std::wstring::npos) << output;
}

}  // namespace
}  // namespace vornel::test
