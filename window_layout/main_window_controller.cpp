#include "window_layout/main_window_controller.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include "settings/setting_bindings.h"
#include "window_layout/main_window_layout.h"

namespace vornel {
namespace {

// The buttons whose action is guarded: an error it raises goes to the
// error box.
struct GuardedButton {
  const char* button;
  WindowActions::Action WindowActions::*action;
};
constexpr GuardedButton kGuardedButtons[] = {
    {"ButtonFTYPE", &WindowActions::createFileType},
    {"ButtonSaveAss", &WindowActions::saveAssociation},
    {"ButtonAppAss", &WindowActions::applyAssociation},
    {"ButtonRestoreAss", &WindowActions::restoreAssociation},
    {"ButtonASSOCHtm", &WindowActions::resetAssociation},
};

// The start buttons and the run each starts.
struct StartButton {
  const char* button;
  RunMode mode;
};
constexpr StartButton kStartButtonModes[] = {
    {"ButtonStartOne", RunMode::Once},
    {"ButtonStart", RunMode::Loop},
};

// The "?" buttons and the field each fills.
struct FolderButton {
  const char* button;
  const char* field;
};
constexpr FolderButton kFolderButtons[] = {
    {"ButtonGetDirImg", "EditDirImg"},
    {"ButtonGetPathSaveHtml", "EditPathSaveHtml"},
};

// The start buttons, disabled while a run is active.
constexpr const char* kStartButtons[] = {"ButtonStartOne", "ButtonStart"};

bool Named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

}  // namespace

int LimitFromText(const std::string& text) {
  int limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  return error == std::errc() && end == text.data() + text.size() ? limit : 0;
}

MainWindowController::MainWindowController(WindowView& view, std::string programFolder,
                                           WindowActions actions)
    : view_(view), programFolder_(std::move(programFolder)), actions_(std::move(actions)) {}

// A run still going when the window goes ends with it.
MainWindowController::~MainWindowController() { activeRun_.reset(); }

void MainWindowController::Open() {
  try {
    if (actions_.loadSettings) actions_.loadSettings(*this, programFolder_);
  } catch (const std::exception& error) {
    // The window opens regardless, with what could be loaded.
    view_.ShowError(error.what());
  }
  ShowSettings();
  view_.SetCaption(run_.caption);
}

void MainWindowController::Finish() {
  std::string error;
  if (actions_.saveSettings && !actions_.saveSettings(*this, programFolder_, error)) {
    view_.ShowError(error);
  }
  while (busyDepth_ > 0) SetBusyCursor(false);
}

void MainWindowController::ShowSettings() {
  filling_ = true;
  for (const SettingBinding& binding : SettingBindings()) {
    if (!ShownInWindow(binding)) continue;
    if (const auto* text = std::get_if<std::string Settings::*>(&binding.member)) {
      view_.SetText(binding.control, settings_.*(*text));
    } else if (const auto* flag = std::get_if<bool Settings::*>(&binding.member)) {
      view_.SetChecked(binding.control, settings_.*(*flag));
    } else {
      view_.SetText(binding.control,
                    std::to_string(settings_.*std::get<int Settings::*>(binding.member)));
    }
  }
  filling_ = false;
}

void MainWindowController::ControlEdited(const char* control) {
  if (filling_) return;
  const SettingBinding* binding = FindSettingBinding(control);
  if (!binding) return;
  if (const auto* text = std::get_if<std::string Settings::*>(&binding->member)) {
    settings_.*(*text) = view_.Text(control);
  } else if (const auto* flag = std::get_if<bool Settings::*>(&binding->member)) {
    settings_.*(*flag) = view_.Checked(control);
  } else {
    settings_.*std::get<int Settings::*>(binding->member) = LimitFromText(view_.Text(control));
  }
}

void MainWindowController::Clicked(const char* button) {
  for (const StartButton& start : kStartButtonModes) {
    if (Named(button, start.button)) StartRun(start.mode);
  }
  for (const GuardedButton& guarded : kGuardedButtons) {
    if (!Named(button, guarded.button)) continue;
    const WindowActions::Action& action = actions_.*guarded.action;
    if (action) Guarded([this, &action] { action(*this); });
    return;
  }
  for (const FolderButton& folder : kFolderButtons) {
    if (Named(button, folder.button)) view_.PickFolderInto(folder.field);
  }
  if (Named(button, "ButtonStop")) {
    // STOP says what it did: a run that is not going has nothing to stop.
    AddLog(run_.running ? "STOP: прогон остановится, как только закончится работа с текущим файлом"
                        : "STOP: прогон не идёт, останавливать нечего");
    if (actions_.requestStop) actions_.requestStop(*this);
  } else if (Named(button, "ButtonExit")) {
    // A running loop ends at its next check; the window closes when it has.
    run_.stopRequested = true;
    if (MayClose()) view_.Close();
  }
}

// The run goes on (Exit has asked it to stop) and the window closes once it
// is over; the program goes with the window, so the engines still at work
// then are ended with the run.
bool MainWindowController::MayClose() {
  if (!run_.running) return true;
  run_.endEnginesAtStop = true;
  closeWhenIdle_ = true;
  return false;
}

void MainWindowController::StartRun(RunMode mode) {
  if (activeRun_ || !actions_.startRun) return;
  Guarded([this, mode] { activeRun_ = actions_.startRun(*this, mode); });
  if (activeRun_) view_.ScheduleRunTurn(0);
}

void MainWindowController::RunTurn() {
  if (!activeRun_) return;
  Guarded([this] {
    std::optional<unsigned> next;
    try {
      next = activeRun_->Step();
    } catch (...) {
      // An error ends the run: the start buttons come back before the
      // error box shows.
      activeRun_.reset();
      throw;
    }
    if (next) {
      view_.ScheduleRunTurn(*next);
    } else {
      activeRun_.reset();
    }
  });
}

void MainWindowController::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    view_.ShowError(error.what());
  } catch (...) {
    // Nothing may leave a handler into the event loop.
    view_.ShowError("Unknown error");
  }
  if (closeWhenIdle_ && !run_.running) {
    closeWhenIdle_ = false;
    view_.Close();
  }
}

// Front end.

void MainWindowController::AddLog(const std::string& line) {
  run_.log.push_back(line);
  view_.AppendLine("MLog", line);
}

void MainWindowController::SetStatus(const std::string& text) {
  run_.status = text;
  view_.SetText(MainWindowLayout().statusBarName, text);
}

void MainWindowController::SetLastText(const std::string& text) {
  run_.lastText = text;
  view_.SetText("MemoLastTxt", text);
}

void MainWindowController::ShowPage(const std::string& html) { view_.ShowPage("WebBrowser", html); }

void MainWindowController::ShowMessage(const std::string& text) { view_.ShowMessage(text); }

// Nested: the cursor is back only when every busy stretch has ended.
void MainWindowController::SetBusyCursor(bool busy) {
  if (busy) {
    if (busyDepth_++ == 0) view_.SetBusyCursor(true);
  } else if (busyDepth_ > 0) {
    if (--busyDepth_ == 0) view_.SetBusyCursor(false);
  }
}

void MainWindowController::RunStarted() {
  run_.running = true;
  for (const char* button : kStartButtons) view_.Enable(button, false);
  view_.ShowSheet("TabSheetWebB");
  view_.ShowSheet("TabSheetHtm");
}

void MainWindowController::RunFinished() {
  run_.running = false;
  for (const char* button : kStartButtons) view_.Enable(button, true);
}

void MainWindowController::DispatchEvents() { view_.DispatchEvents(); }

}  // namespace vornel
