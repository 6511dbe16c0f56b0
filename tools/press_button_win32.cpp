// Presses a control of the running Vornel window, as a user would, for the
// screenshot scripts:
//   vornel-press-button CAPTION-START   the first button whose caption starts so
//   vornel-press-button --first-tab     brings the first tab to the front
// Waits up to 10 s for the window; exit status 1 when nothing was found.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace {

struct Search {
  std::wstring captionStart;
  HWND found = nullptr;
};

BOOL CALLBACK LookAtChild(HWND child, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  wchar_t caption[512] = {};
  GetWindowTextW(child, caption, 512);
  if (std::wstring(caption).rfind(search.captionStart, 0) != 0) return TRUE;
  search.found = child;
  return FALSE;
}

HWND WaitForWindow() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (HWND window = FindWindowW(L"VornelMainWindow", nullptr)) return window;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count != 2) return 2;
  const std::wstring request = arguments[1];
  LocalFree(arguments);
  const HWND window = WaitForWindow();
  if (!window) return 1;
  if (request == L"--first-tab") {
    const HWND tabs = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
    if (!tabs) return 1;
    SendMessageW(tabs, TCM_SETCURFOCUS, 0, 0);
    return 0;
  }
  Search search{request};
  EnumChildWindows(window, LookAtChild, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  PostMessageW(search.found, BM_CLICK, 0, 0);
  return 0;
}
