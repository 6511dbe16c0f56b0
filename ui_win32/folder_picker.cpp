#include "ui_win32/folder_picker.h"

#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include "ui_win32/wide_text.h"

namespace vornel {
namespace {

struct BrowseStart {
  HWND owner;
  const std::wstring* current;
};

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Half the difference between the size of the monitor nearest the owner
// and the browser's own size, counted from the screen's top-left corner.
void Centre(HWND browser, HWND owner) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT own{};
  GetWindowRect(browser, &own);
  const int left = ((monitor.rcMonitor.right - monitor.rcMonitor.left) - (own.right - own.left)) / 2;
  const int top = ((monitor.rcMonitor.bottom - monitor.rcMonitor.top) - (own.bottom - own.top)) / 2;
  SetWindowPos(browser, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr UINT kSelectStartFolder = WM_APP + 1;

// Selects the start folder once the browser runs its message loop: a
// selection made while it is still being set up shows in its tree, but
// some implementations (Wine's) then return their first folder on OK.
LRESULT CALLBACK SelectWhenRunning(HWND browser, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) {
  if (message == kSelectStartFolder) {
    const auto& start = *reinterpret_cast<const BrowseStart*>(data);
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.current->c_str()));
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(browser, SelectWhenRunning, 1);
  return DefSubclassProc(browser, message, wParam, lParam);
}

int CALLBACK OnBrowserEvent(HWND browser, UINT event, LPARAM, LPARAM data) {
  if (event != BFFM_INITIALIZED) return 0;
  const auto& start = *reinterpret_cast<const BrowseStart*>(data);
  Centre(browser, start.owner);
  if (IsFolder(*start.current)) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.current->c_str()));
    SetWindowSubclass(browser, SelectWhenRunning, 1, static_cast<DWORD_PTR>(data));
    PostMessageW(browser, kSelectStartFolder, 0, 0);
  }
  return 0;
}

}  // namespace

bool PickFolder(HWND owner, const std::wstring& current, std::wstring& chosen) {
  // The browser's tree is built from the shell's COM objects.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // A drive without a medium must not stop the user with a system box.
  const UINT previousErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);

  const std::wstring prompt = Utf16FromUtf8(kFolderPrompt);
  wchar_t displayName[MAX_PATH] = {};
  BrowseStart start{owner, &current};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;  // the desktop
  info.pszDisplayName = displayName;
  info.lpszTitle = prompt.c_str();
  // The classic form: no edit box, no button for making new folders.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NONEWFOLDERBUTTON;
  info.lpfn = OnBrowserEvent;
  info.lParam = reinterpret_cast<LPARAM>(&start);
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&info);

  bool picked = false;
  if (folder) {
    wchar_t path[MAX_PATH] = {};
    picked = SHGetPathFromIDListW(folder, path) != FALSE;
    if (picked) chosen = path;
    CoTaskMemFree(folder);
  }
  SetErrorMode(previousErrorMode);
  if (SUCCEEDED(com)) CoUninitialize();
  return picked;
}

}  // namespace vornel
