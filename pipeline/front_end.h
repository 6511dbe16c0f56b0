#pragma once
// What the pipeline needs from its front end, in the parts its callers use:
// the settings and working state (SettingsAccess), the log (LogSink), the
// status line and last text (StatusSink), the run control (process/), and
// what only a window has (RunDisplay). The window implements all of them as
// one FrontEnd; tests and the headless runner use HeadlessFrontEnd.

#include <string>

#include "process/run_control.h"
#include "settings/run_state.h"
#include "settings/settings.h"

namespace vornel {

// The current settings and working state, read and changed at the moment of
// use, so edits made during a run take effect at the next read.
class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  virtual Settings& CurrentSettings() = 0;
  virtual RunState& CurrentRun() = 0;
};

// The status line and the text of the last page.
class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetLastText(const std::string& text) = 0;
};

// What only a window shows.
class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  // Shows the page on the "Htm" tab.
  virtual void ShowPage(const std::string& html) = 0;
  // A modal message box with only the given text; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // A run starts (start buttons disabled, last-document tab shown) or ends.
  virtual void RunStarted() = 0;
  virtual void RunFinished() = 0;
};

class FrontEnd : public SettingsAccess,
                 public LogSink,
                 public StatusSink,
                 public RunControl,
                 public RunDisplay {
 public:
  // The run control, from the current settings and run state.
  HiddenRunAccount RunAccount() final {
    const Settings& settings = CurrentSettings();
    return {settings.otherAccountUser, settings.otherAccountDomain, settings.otherAccountPassword};
  }
  bool StopRequested() final { return CurrentRun().stopRequested; }
};

}  // namespace vornel
