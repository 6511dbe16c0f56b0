// The window tests' driver for the native Windows window (see
// tests/window/window_driver.h).
#include "tests/window/window_driver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "tests/ui_win32/window_test_support_win32.h"
#include "ui_win32/wide_text.h"
#include "window_layout/core_actions.h"

namespace vornel::test {
namespace {

// Lines as a memo holds them ("\r\n") joined by "\n".
std::string Lines(const std::wstring& text) {
  // Converts to UTF-8, then drops each '\r' that is directly followed by '\n'; a lone '\r' stays.
  // For example L"a\r\nb\r\n" gives "a\nb\n".
  std::string lines = Utf8FromUtf16(text);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') continue;
    joined += lines[i];
  }
  return joined;
}

// Returns the first window of this thread with the tooltip control's class, or null when there is
// none; HintOf sends its query to this window.
HWND Hints() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM found) -> BOOL {
        if (ClassOf(candidate) == L"tooltips_class32") {
          *reinterpret_cast<HWND*>(found) = candidate;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

// Find reports a missing control as a non-fatal failure and returns null, so the test goes on.
struct WindowDriver::Toolkit {
  NativeWindowUnderTest form;

  HWND Find(const char* name) const {
    HWND control = form.Control(name);
    if (!control) ADD_FAILURE() << "no control named " << name;
    return control;
  }
};

WindowDriver::WindowDriver() : toolkit_(std::make_unique<Toolkit>()) {}

WindowDriver::~WindowDriver() = default;

void WindowDriver::Open() {
  // A workspace of its own: tests side by side do not share a run lock.
  toolkit_->form.Open(CoreWindowActions(WorkspaceIn(toolkit_->form.programFolder())));
}

void WindowDriver::Destroy() { toolkit_->form.Destroy(); }

bool WindowDriver::IsOpen() const {
  HWND window = toolkit_->form.window().Handle();
  return window && IsWindowVisible(window);
}

MainWindowController& WindowDriver::Controller() { return toolkit_->form.window().Controller(); }

std::string WindowDriver::programFolder() const { return toolkit_->form.programFolder(); }

const TempDir& WindowDriver::currentDir() const { return toolkit_->form.currentDir(); }

void WindowDriver::Click(const char* button) { SendMessageW(toolkit_->Find(button), BM_CLICK, 0, 0); }

void WindowDriver::Type(const char* control, const std::string& text) {
  SendMessageW(toolkit_->Find(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(text).c_str()));
}

// A status bar keeps its text in parts rather than as window text, so part 0 is read with
// SB_GETTEXTW. Other controls give their window text through Lines, so memo lines end in "\n".
std::string WindowDriver::Text(const char* control) const {
  HWND window = toolkit_->Find(control);
  if (ClassOf(window) == STATUSCLASSNAMEW) {
    wchar_t status[4096] = {};
    SendMessageW(window, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
    return Utf8FromUtf16(status);
  }
  return Lines(TextOf(window));
}

bool WindowDriver::Checked(const char* control) const {
  return SendMessageW(toolkit_->Find(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool WindowDriver::Enabled(const char* control) const { return IsWindowEnabled(toolkit_->Find(control)) != FALSE; }

bool WindowDriver::Visible(const char* control) const { return IsWindowVisible(toolkit_->Find(control)) != FALSE; }

std::string WindowDriver::Caption() const { return Utf8FromUtf16(TextOf(toolkit_->form.window().Handle())); }

// A tab sheet's caption is the text of its tab in the parent tab control, at the index SheetIndex
// gives.
std::string WindowDriver::CaptionOf(const char* control) const {
  const ControlLayout* row = FindControlLayout(control);
  if (row && row->kind == ControlKind::kTabSheet) {
    return Utf8FromUtf16(TabText(toolkit_->Find(row->parent), SheetIndex(control)));
  }
  return Utf8FromUtf16(TextOf(toolkit_->Find(control)));
}

// The tool is looked up with the control's parent as hwnd and the control's handle as uId; the
// wParam of 1024 matches the buffer's length in characters.
std::string WindowDriver::HintOf(const char* control) const {
  HWND window = toolkit_->Find(control);
  wchar_t text[1024] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = GetParent(window);
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  tool.lpszText = text;
  SendMessageW(Hints(), TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
  return Utf8FromUtf16(text);
}

// Empty when the parent is the main window itself. Otherwise it is the layout name of the control
// whose handle is the parent, or "(none)" when no row matches.
std::string WindowDriver::ParentOf(const char* control) const {
  HWND parent = GetParent(toolkit_->Find(control));
  if (parent == toolkit_->form.window().Handle()) return "";
  for (const ControlLayout& row : MainWindowControls()) {
    if (toolkit_->form.Control(row.name) == parent) return row.name;
  }
  return "(none)";
}

LayoutRect WindowDriver::PlaceOf(const char* control) const {
  HWND window = toolkit_->Find(control);
  RECT place = PlaceInParent(window);
  const ControlLayout* row = FindControlLayout(control);
  if (row && row->kind == ControlKind::kSpinEdit) {
    // The edit and its arrows share the drawn place.
    HWND arrows = FindWindowExW(GetParent(window), nullptr, L"msctls_updown32", nullptr);
    if (arrows) place.right = PlaceInParent(arrows).right;
  }
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// Maps the current selection back to the tab-sheet row of this tab control with that index. It is
// empty when nothing is selected (-1) or when no row matches.
std::string WindowDriver::FrontSheet(const char* tabControl) const {
  const auto index = static_cast<int>(SendMessageW(toolkit_->Find(tabControl), TCM_GETCURSEL, 0, 0));
  for (const ControlLayout& row : MainWindowControls()) {
    if (row.kind == ControlKind::kTabSheet && row.parent == std::string(tabControl) &&
        SheetIndex(row.name) == index) {
      return row.name;
    }
  }
  return "";
}

// Pumps after ShowTab so the sheet switch is handled before the caller looks at the controls.
void WindowDriver::ShowSheet(const char* sheet) {
  toolkit_->form.window().ShowTab(FindControlLayout(sheet)->parent, SheetIndex(sheet));
  Pump();
}

void WindowDriver::SizeSheetsTo(LayoutSize size) {
  const SIZE now = toolkit_->form.SizeSheetsTo({size.width, size.height});
  ASSERT_EQ(now.cx, size.width);
  ASSERT_EQ(now.cy, size.height);
}

void WindowDriver::CloseFromFrame() {
  SendMessageW(toolkit_->form.window().Handle(), WM_CLOSE, 0, 0);
  Pump();
}

// Waits up to 50 ms at a time, waking on any input, and pumps after each wait. It has no time
// limit and ends only when the current run stops running.
void WindowDriver::WaitForRunEnd() {
  while (Controller().CurrentRun().running) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
}

// Dispatches what is already queued and returns once the queue is empty, without waiting for more.
void WindowDriver::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The action repeats from the message loop for as long as the Every, and so its Repeating, lives.
struct Every::Timer {
  explicit Timer(int intervalMs, std::function<void()> action) : repeating(intervalMs, std::move(action)) {}
  Repeating repeating;
};

Every::Every(int intervalMs, std::function<void()> action)
    : timer_(std::make_unique<Timer>(intervalMs, std::move(action))) {}

Every::~Every() = default;

}  // namespace vornel::test
