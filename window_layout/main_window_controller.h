#pragma once
// The main window's behaviour, written once for both toolkits: the settings
// loaded into the controls and saved from them, every edit reaching the
// settings at once (the pipeline reads them at the moment of use), the
// buttons' actions with their errors shown in the error box, the run's start
// and end, the busy cursor, and a close during a run that waits for its end.
// It is the pipeline's front end; the toolkit is a WindowView.

#include <functional>
#include <memory>
#include <string>

#include "pipeline/front_end.h"
#include "pipeline/hot_folder_run.h"
#include "settings/run_state.h"
#include "settings/settings.h"
#include "window_layout/window_actions.h"
#include "window_layout/window_view.h"

namespace vornel {

class MainWindowController : public FrontEnd {
 public:
  // "ops.txt" is loaded from and saved to programFolder (with its trailing
  // separator) through actions.
  MainWindowController(WindowView& view, std::string programFolder, WindowActions actions);
  ~MainWindowController() override;
  MainWindowController(const MainWindowController&) = delete;
  MainWindowController& operator=(const MainWindowController&) = delete;

  // Loads the settings and shows them in the controls, with the caption.
  // An error goes to the error box: the window opens regardless.
  void Open();
  // Saves the settings from the controls (an error goes to the error box)
  // and gives the cursor back.
  void Finish();

  // Events the view reports.
  // The control named control was edited (typed into, checked, stepped).
  void ControlEdited(const char* control);
  // The button named button was clicked.
  void Clicked(const char* button);
  // The user asks to close the window. True when it may close now; during
  // a run it closes once the run is over.
  bool MayClose();
  // The run's turn, asked for through the view: one step of the run, and
  // the next turn asked for when the run goes on.
  void RunTurn();

  // FrontEnd.
  Settings& CurrentSettings() override { return settings_; }
  RunState& CurrentRun() override { return run_; }
  void AddLog(const std::string& line) override;
  void SetStatus(const std::string& text) override;
  void SetLastText(const std::string& text) override;
  void ShowPage(const std::string& html) override;
  void ShowMessage(const std::string& text) override;
  void SetBusyCursor(bool busy) override;
  void RunStarted() override;
  void RunFinished() override;
  void DispatchEvents() override;

 private:
  void ShowSettings();
  // Starts a run that the event loop drives from then on.
  void StartRun(RunMode mode);
  // Runs a handler; an error it raises goes to the error box. When a close
  // was asked for during a run, the window closes once the run is over.
  void Guarded(const std::function<void()>& handler);

  WindowView& view_;
  std::string programFolder_;
  WindowActions actions_;
  Settings settings_;
  RunState run_;
  std::unique_ptr<HotFolderRun> activeRun_;
  int busyDepth_ = 0;
  bool closeWhenIdle_ = false;
  bool filling_ = false;  // the controls are being filled from the settings
};

// The limit a spin edit's text gives: the number it says, also while it is
// no whole number yet (empty, a lone "-"), in which case 0.
int LimitFromText(const std::string& text);

}  // namespace vornel
