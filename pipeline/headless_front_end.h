#pragma once
// A front end without a window, for the headless runner and for tests:
// everything lands in the owned settings and run state, and what a window
// would show is kept for reading back.

#include <functional>
#include <string>
#include <vector>

#include "pipeline/front_end.h"

namespace vornel {

// onDispatch, when set, runs at every dispatch (tests press STOP from it).
class HeadlessFrontEnd : public FrontEnd {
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
