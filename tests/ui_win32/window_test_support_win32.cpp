#include "tests/ui_win32/window_test_support_win32.h"

#include <map>

#include "ui_win32/wide_text.h"

namespace vornel::test {
namespace {

std::map<UINT_PTR, std::function<void()>*>& ActiveTimers() {
  static std::map<UINT_PTR, std::function<void()>*> timers;
  return timers;
}

}  // namespace

Repeating::Repeating(int intervalMs, std::function<void()> action) : action_(std::move(action)) {
  id_ = SetTimer(nullptr, 0, static_cast<UINT>(intervalMs), Fire);
  ActiveTimers()[id_] = &action_;
}

Repeating::~Repeating() {
  KillTimer(nullptr, id_);
  ActiveTimers().erase(id_);
}

void CALLBACK Repeating::Fire(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = ActiveTimers().find(id);
  if (found != ActiveTimers().end()) (*found->second)();
}

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (static_cast<int>(GetTickCount() - start) > limitMs) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return true;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring Wide(const char* utf8) { return Utf16FromUtf8(utf8); }

HWND OpenDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring DialogTexts(HWND dialog) {
  std::wstring texts;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM texts) -> BOOL {
        if (ClassOf(child) == L"Static" || ClassOf(child) == L"STATIC") {
          auto& all = *reinterpret_cast<std::wstring*>(texts);
          if (!all.empty()) all += L"\n";
          all += TextOf(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

NativeWindowUnderTest::NativeWindowUnderTest() : inCurrentDir_(currentDir_.path()) {}

NativeWindowUnderTest::~NativeWindowUnderTest() { window_.reset(); }

Win32MainWindow& NativeWindowUnderTest::Open(WindowActions actions) {
  window_ = std::make_unique<Win32MainWindow>(programFolder(), std::move(actions));
  window_->Show(SW_SHOWNORMAL);
  window_->Controller().DispatchEvents();
  return *window_;
}

}  // namespace vornel::test
