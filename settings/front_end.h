#pragma once
// What the pipeline needs from its front end: the current settings and working
// state, the log, the status line, the last text, the page view, the message
// box, the busy cursor, the run's start and end, and the dispatch of waiting
// events. The window implements it; tests and the headless runner use
// StateFrontEnd.

#include <functional>
#include <string>

#include "process/run_control.h"
#include "settings/run_state.h"
#include "settings/settings.h"

namespace vornel {

class FrontEnd : public LogSink, public RunControl {
 public:

  // The current settings (read at the moment of use) and working state.
  virtual Settings& CurrentSettings() = 0;
  virtual RunState& CurrentRun() = 0;

  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetLastText(const std::string& text) = 0;
  // Shows the page on the "Htm" tab.
  virtual void ShowPage(const std::string& html) = 0;
  // A modal message box with only the given text; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // A run starts (start buttons disabled, last-document tab shown) or ends.
  virtual void RunStarted() = 0;
  virtual void RunFinished() = 0;

  // The run control, from the current settings and run state.
  HiddenRunAccount RunAccount() final {
    const Settings& settings = CurrentSettings();
    return {settings.otherAccountUser, settings.otherAccountDomain, settings.otherAccountPassword};
  }
  bool StopRequested() final { return CurrentRun().stopRequested; }
};

// A front end without a window: everything lands in the owned settings and
// run state.
// onDispatch, when set, runs at every dispatch (tests press STOP from it).
class StateFrontEnd : public FrontEnd {
 public:
  Settings& CurrentSettings() override { return settings_; }
  RunState& CurrentRun() override { return run_; }
  void AddLog(const std::string& line) override { run_.log.push_back(line); }
  void SetStatus(const std::string& text) override { run_.status = text; }
  void SetLastText(const std::string& text) override { run_.lastText = text; }
  void ShowPage(const std::string& html) override { lastPage = html; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void SetBusyCursor(bool busy) override { this->busy = busy; }
  void RunStarted() override { run_.running = true; }
  void RunFinished() override { run_.running = false; }
  void DispatchEvents() override {
    ++dispatchCount;
    if (onDispatch) onDispatch();
  }

  std::string lastPage;
  std::vector<std::string> messages;
  bool busy = false;
  long dispatchCount = 0;
  std::function<void()> onDispatch;

 private:
  Settings settings_;
  RunState run_;
};

}  // namespace vornel
