#include "ui_win32/main_window.h"

#include <windows.h>
#include <commctrl.h>

#include <objbase.h>

#include <charconv>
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

// The settings each control shows and edits.
struct TextBinding {
  const char* control;
  std::string Settings::*member;
};
constexpr TextBinding kTextBindings[] = {
    {"EditCmdFR", &Settings::engineCommand},
    {"EditDomain", &Settings::otherAccountDomain},
    {"EditUserName", &Settings::otherAccountUser},
    {"EditPassword", &Settings::otherAccountPassword},
    {"EditDirImg", &Settings::hotFolder},
    {"EditPathSaveHtml", &Settings::archiveFolder},
};

struct CheckBinding {
  const char* control;
  bool Settings::*member;
};
constexpr CheckBinding kCheckBindings[] = {
    {"CheckBoxDelImg", &Settings::deleteImages},
    {"CBoxSaveHtml", &Settings::archivePages},
    {"CkBoxDivDir", &Settings::archiveByFirstTwoLetters},
    {"CBoxTestDirPage", &Settings::skipPagesAlreadyArchived},
};

constexpr const char* kLimitControl = "SpinEditMaxWait";

// The limit is whatever its text says at the moment, also while the text
// is no whole number yet (empty, a lone "-"), in which case it counts as 0.
int LimitFromText(const std::string& text) {
  int limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  return error == std::errc() && end == text.data() + text.size() ? limit : 0;
}

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring CaptionText(const std::string& caption) { return Utf16FromUtf8(caption); }

}  // namespace

Win32MainWindow::Win32MainWindow(const std::string& programFolder, WindowActions actions)
    : programFolder_(programFolder), actions_(std::move(actions)) {
  RegisterWindowClasses(WindowProc);
  BuildLayout();
  helpBrush_ = Brush(CreateSolidBrush(HelpBackground()));
  FormCreate();
}

Win32MainWindow::~Win32MainWindow() {
  FormDestroy();
  if (window_) DestroyWindow(window_);
}

void Win32MainWindow::FormCreate() {
  try {
    if (actions_.loadSettings) actions_.loadSettings(*this, programFolder_);
  } catch (const std::exception& error) {
    // The window opens regardless, with what could be loaded.
    ShowError(error.what());
  }
  ShowSettings();
  SetWindowTextW(window_, CaptionText(run_.caption).c_str());
}

void Win32MainWindow::FormDestroy() {
  std::string error;
  if (actions_.saveSettings && !actions_.saveSettings(*this, programFolder_, error)) {
    ShowError(error);
  }
}

void Win32MainWindow::ShowSettings() {
  filling_ = true;
  for (const TextBinding& binding : kTextBindings) {
    SetText(binding.control, Utf16FromUtf8(settings_.*binding.member));
  }
  for (const CheckBinding& binding : kCheckBindings) {
    SendMessageW(Control(binding.control), BM_SETCHECK,
                 settings_.*binding.member ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  SetText(kLimitControl, std::to_wstring(settings_.limitSeconds));
  filling_ = false;
}

void Win32MainWindow::UpdateSettingFrom(const std::string& name) {
  for (const TextBinding& binding : kTextBindings) {
    if (name == binding.control) settings_.*binding.member = TextOf(binding.control);
  }
  for (const CheckBinding& binding : kCheckBindings) {
    if (name == binding.control) {
      settings_.*binding.member =
          SendMessageW(Control(binding.control), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
  }
  if (name == kLimitControl) settings_.limitSeconds = LimitFromText(TextOf(kLimitControl));
}

std::string Win32MainWindow::TextOf(const char* name) const {
  return Utf8FromUtf16(WindowText(Control(name)));
}

void Win32MainWindow::SetText(const char* name, const std::wstring& text) {
  if (HWND control = Control(name)) SetWindowTextW(control, text.c_str());
}

void Win32MainWindow::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
}

// Front end.

void Win32MainWindow::AddLog(const std::string& line) {
  run_.log.push_back(line);
  HWND log = Control("MLog");
  if (!log) return;
  const std::wstring text = (GetWindowTextLengthW(log) > 0 ? L"\r\n" : L"") + Utf16FromUtf8(line);
  const int end = GetWindowTextLengthW(log);
  SendMessageW(log, EM_SETSEL, end, end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void Win32MainWindow::SetStatus(const std::string& text) {
  run_.status = text;
  if (!statusBar_) return;
  const std::wstring shown = Utf16FromUtf8(text);
  SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void Win32MainWindow::SetLastText(const std::string& text) {
  run_.lastText = text;
  SetText("MemoLastTxt", WithCrLf(Utf16FromUtf8(text)));
}

// The "Htm" view shows the page's text as a browser renders it, from our
// own converter: nothing the page refers to is ever loaded.
void Win32MainWindow::ShowPage(const std::string& html) {
  SetText("WebBrowser", WithCrLf(Utf16FromUtf8(RenderBodyText(html))));
}

void Win32MainWindow::ShowMessage(const std::string& text) {
  MessageBoxW(window_, Utf16FromUtf8(text).c_str(), kMessageTitle, MB_OK);
}

void Win32MainWindow::SetBusyCursor(bool busy) {
  if (busy) {
    ++busyDepth_;
  } else if (busyDepth_ > 0) {
    --busyDepth_;
  }
  SetCursor(LoadCursorW(nullptr, busyDepth_ > 0 ? IDC_WAIT : IDC_ARROW));
}

void Win32MainWindow::RunStarted() {
  run_.running = true;
  EnableWindow(Control("ButtonStartOne"), FALSE);
  EnableWindow(Control("ButtonStart"), FALSE);
  ShowTab("PageControlMain", 1);
  ShowTab("PageControlDoc", 0);
}

void Win32MainWindow::RunFinished() {
  run_.running = false;
  EnableWindow(Control("ButtonStartOne"), TRUE);
  EnableWindow(Control("ButtonStart"), TRUE);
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
      if (busyDepth_ > 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      OnClose();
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
  if (!control || row < 0 || row >= static_cast<int>(rows.size())) return;
  const ControlLayout& layout = rows[static_cast<std::size_t>(row)];
  if (code == EN_CHANGE && !filling_) UpdateSettingFrom(layout.name);
  if (code != BN_CLICKED) return;
  if (layout.kind == ControlKind::kCheckBox) {
    UpdateSettingFrom(layout.name);
  } else if (layout.kind == ControlKind::kButton) {
    Click(layout.name);
  }
}

void Win32MainWindow::Click(const std::string& name) {
  auto run = [this](const WindowActions::Action& action) {
    if (action) Guarded([this, &action] { action(*this); });
  };
  if (name == "ButtonStartOne") {
    run(actions_.runOnce);
  } else if (name == "ButtonStart") {
    run(actions_.runLoop);
  } else if (name == "ButtonStop") {
    if (actions_.requestStop) actions_.requestStop(*this);
  } else if (name == "ButtonExit") {
    // A running loop ends at its next check; the window closes when it has.
    run_.stopRequested = true;
    OnClose();
  } else if (name == "ButtonGetDirImg") {
    PickFolderInto("EditDirImg");
  } else if (name == "ButtonGetPathSaveHtml") {
    PickFolderInto("EditPathSaveHtml");
  } else if (name == "ButtonFTYPE") {
    run(actions_.createFileType);
  } else if (name == "ButtonSaveAss") {
    run(actions_.saveAssociation);
  } else if (name == "ButtonAppAss") {
    run(actions_.applyAssociation);
  } else if (name == "ButtonRestoreAss") {
    run(actions_.restoreAssociation);
  } else if (name == "ButtonASSOCHtm") {
    run(actions_.resetAssociation);
  }
}

// The run's handler is still on the stack, dispatching messages: the window
// must outlive it. The run goes on (Exit has asked it to stop) and the
// window closes once it is over.
void Win32MainWindow::OnClose() {
  if (run_.running) {
    closeWhenIdle_ = true;
    return;
  }
  if (window_) DestroyWindow(window_);
}

void Win32MainWindow::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    // Nothing may leave a handler into the message loop.
    ShowError("Unknown error");
  }
  if (closeWhenIdle_ && !run_.running) {
    closeWhenIdle_ = false;
    OnClose();
  }
}

void Win32MainWindow::ShowError(const std::string& text) {
  MessageBoxW(window_, Utf16FromUtf8(text).c_str(), kMessageTitle, MB_OK | MB_ICONERROR);
}

void Win32MainWindow::PickFolderInto(const char* fieldName) {
  std::wstring chosen;
  if (PickFolder(window_, WindowText(Control(fieldName)), chosen)) SetText(fieldName, chosen);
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
