#include "ui_win32/main_window.h"

#include <windows.h>
#include <commctrl.h>

#include <objbase.h>

#include <charconv>
#include <memory>
#include <cstdlib>
#include <exception>
#include <utility>

#include "html/to_text.h"
#include "ui_win32/folder_picker.h"
#include "ui_win32/wide_text.h"
#include "ui_win32/window_classes.h"
#include "window_layout/readable_colors.h"

namespace vornel {
namespace {

constexpr const wchar_t* kMessageTitle = L"Vornel";
constexpr COLORREF kAqua = RGB(0x00, 0xFF, 0xFF);
// The least contrast of text on its background that reads well for most eyes.
constexpr double kReadableContrast = 4.5;

// The colour of active window captions, darkened where needed until the
// aqua help text on it reads well.
COLORREF HelpBackground() {
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  const Rgb ground = DarkenedForContrast(
      {GetRValue(caption), GetGValue(caption), GetBValue(caption)},
      {GetRValue(kAqua), GetGValue(kAqua), GetBValue(kAqua)}, kReadableContrast);
  return RGB(ground.red, ground.green, ground.blue);
}

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A memo's lines end in "\r\n", as the edit control wants them.
bool IsMultiline(HWND control) {
  return (GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE) != 0;
}

}  // namespace

Win32MainWindow::Win32MainWindow(const std::string& programFolder, WindowActions actions) {
  RegisterWindowClasses(WindowProc);
  BuildLayout();
  helpBrush_ = Brush(CreateSolidBrush(HelpBackground()));
  controller_ = std::make_unique<MainWindowController>(*this, programFolder, std::move(actions));
  controller_->Open();
}

Win32MainWindow::~Win32MainWindow() {
  controller_->Finish();
  if (window_) DestroyWindow(window_);
}

void Win32MainWindow::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
}

// View.

std::string Win32MainWindow::Text(const char* control) const {
  return Utf8FromUtf16(WindowText(Control(control)));
}

void Win32MainWindow::SetText(const char* control, const std::string& text) {
  HWND target = Control(control);
  if (!target) return;
  const std::wstring wide = Utf16FromUtf8(text);
  if (target == statusBar_) {
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  } else {
    SetWideText(control, IsMultiline(target) ? WithCrLf(wide) : wide);
  }
}

void Win32MainWindow::SetWideText(const char* name, const std::wstring& text) {
  if (HWND control = Control(name)) SetWindowTextW(control, text.c_str());
}

void Win32MainWindow::AppendLine(const char* control, const std::string& line) {
  HWND memo = Control(control);
  if (!memo) return;
  const std::wstring text = (GetWindowTextLengthW(memo) > 0 ? L"\r\n" : L"") + Utf16FromUtf8(line);
  const int end = GetWindowTextLengthW(memo);
  SendMessageW(memo, EM_SETSEL, end, end);
  SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

bool Win32MainWindow::Checked(const char* control) const {
  return SendMessageW(Control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32MainWindow::SetChecked(const char* control, bool checked) {
  SendMessageW(Control(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32MainWindow::Enable(const char* control, bool enabled) {
  EnableWindow(Control(control), enabled ? TRUE : FALSE);
}

void Win32MainWindow::ShowSheet(const char* sheet) {
  const ControlLayout* row = FindControlLayout(sheet);
  if (row) ShowTab(row->parent, SheetIndex(sheet));
}

void Win32MainWindow::SetCaption(const std::string& caption) {
  SetWindowTextW(window_, Utf16FromUtf8(caption).c_str());
}

// The "Htm" view shows the page's text as a browser renders it, from our
// own converter: nothing the page refers to is ever loaded.
void Win32MainWindow::ShowPage(const char* control, const std::string& html) {
  SetWideText(control, WithCrLf(Utf16FromUtf8(RenderBodyText(html))));
}

void Win32MainWindow::ShowMessage(const std::string& text) {
  MessageBoxW(window_, Utf16FromUtf8(text).c_str(), kMessageTitle, MB_OK);
}

void Win32MainWindow::ShowError(const std::string& text) {
  MessageBoxW(window_, Utf16FromUtf8(text).c_str(), kMessageTitle, MB_OK | MB_ICONERROR);
}

void Win32MainWindow::SetBusyCursor(bool busy) {
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

// Runs the handlers of the messages waiting in the queue, as the message
// loop would, and returns. A request to end the program stays in the queue
// for the message loop.
void Win32MainWindow::DispatchEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (window_ && IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The run's turn comes as a timer message of the window.
constexpr UINT_PTR kRunTurnTimer = 1;

void Win32MainWindow::ScheduleRunTurn(unsigned milliseconds) {
  if (window_) SetTimer(window_, kRunTurnTimer, milliseconds, nullptr);
}

void Win32MainWindow::PickFolderInto(const char* field) {
  std::wstring chosen;
  if (PickFolder(window_, WindowText(Control(field)), chosen)) SetWideText(field, chosen);
}

void Win32MainWindow::Close() {
  if (window_) DestroyWindow(window_);
}

// Messages.

LRESULT CALLBACK Win32MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT Win32MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TCN_SELCHANGE) OnTabChanged(header->hwndFrom);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // The help is aqua text on the colour of active window captions.
      if (reinterpret_cast<HWND>(lParam) == Control("MemoHelp")) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kAqua);
        SetBkColor(dc, HelpBackground());
        return reinterpret_cast<LRESULT>(helpBrush_.get());
      }
      break;
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wParam == kRunTurnTimer) {
        KillTimer(window_, kRunTurnTimer);
        if (controller_) controller_->RunTurn();
        return 0;
      }
      break;
    case WM_CLOSE:
      if (!controller_ || controller_->MayClose()) Close();
      return 0;
    case WM_DESTROY: {
      HWND window = window_;
      window_ = nullptr;
      statusBar_ = nullptr;
      controls_.assign(controls_.size(), nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (onClosed_) onClosed_();
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32MainWindow::OnCommand(int id, int code, HWND control) {
  const auto rows = MainWindowControls();
  const int row = id - kFirstControlId;
  // Controls send notifications while they are built, before the
  // controller is there to hear them.
  if (!controller_ || !control || row < 0 || row >= static_cast<int>(rows.size())) return;
  const ControlLayout& layout = rows[static_cast<std::size_t>(row)];
  if (code == EN_CHANGE) controller_->ControlEdited(layout.name);
  if (code != BN_CLICKED) return;
  if (layout.kind == ControlKind::kCheckBox) {
    controller_->ControlEdited(layout.name);
  } else if (layout.kind == ControlKind::kButton) {
    controller_->Clicked(layout.name);
  }
}

// The interactive start.

namespace {

// VORNEL_SHOW_TAB=N opens the window on its tab N (counted from 0), and
// N.M also on tab M of the last document, so that every tab can be looked
// at, for example in screenshots. Anything else keeps the first tab.
void ShowRequestedTab(Win32MainWindow& window) {
  const char* request = std::getenv("VORNEL_SHOW_TAB");
  if (!request || !*request) return;
  const std::string text = request;
  int main = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), main);
  if (error != std::errc()) return;
  window.ShowTab("PageControlMain", main);
  int document = 0;
  if (end < text.data() + text.size() && *end == '.' &&
      std::from_chars(end + 1, text.data() + text.size(), document).ec == std::errc()) {
    window.ShowTab("PageControlDoc", document);
  }
}

}  // namespace

int RunMainWindow(const std::string& programFolder, WindowActions actions) {
  // The folder browser needs the shell's COM objects on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int exitCode = 0;
  {
    // Creation loads the settings, destruction saves them.
    Win32MainWindow window(programFolder, std::move(actions));
    window.SetOnClosed([] { PostQuitMessage(0); });
    ShowRequestedTab(window);
    window.Show(SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (window.Handle() && IsDialogMessageW(window.Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    exitCode = static_cast<int>(message.wParam);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}

}  // namespace vornel
