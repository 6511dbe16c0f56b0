#pragma once
// The Qt main window: a thin view of the controls of the layout table. The
// window's behaviour is MainWindowController's; this class creates the
// controls, reads and writes them, shows the boxes and reports edits and
// clicks to the controller.

#include <QMainWindow>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "pipeline/workspace.h"
#include "window_layout/main_window_controller.h"
#include "window_layout/window_view.h"

class QCloseEvent;

namespace vornel {

class MainWindow : public QMainWindow, public WindowView {
  Q_OBJECT

 public:
  // Settings are loaded from "ops.txt" in programFolder (with its trailing
  // separator) now and saved there when the window is destroyed. Runs keep
  // their own files in workspace (by default the program's, see
  // ProgramWorkspace()).
  MainWindow(const std::string& programFolder, Workspace workspace);
  explicit MainWindow(const std::string& programFolder);
  MainWindow();
  ~MainWindow() override;

  // The window's behaviour, which is the pipeline's front end.
  MainWindowController& Controller() { return *controller_; }

  // WindowView.
  std::string Text(const char* control) const override;
  void SetText(const char* control, const std::string& text) override;
  void AppendLine(const char* control, const std::string& line) override;
  bool Checked(const char* control) const override;
  void SetChecked(const char* control, bool checked) override;
  void Enable(const char* control, bool enabled) override;
  void ShowSheet(const char* sheet) override;
  void SetCaption(const std::string& caption) override;
  void ShowPage(const char* control, const std::string& html) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void SetBusyCursor(bool busy) override;
  void DispatchEvents() override;
  void ScheduleRunTurn(unsigned milliseconds) override;
  void PickFolderInto(const char* field) override;
  void Close() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Creates every control at its place (main_window_layout.cpp).
  void BuildLayout();
  // Reports every edit and click to the controller.
  void ConnectControls();
  // The control with the object name given in the layout table (or the
  // status bar's); null when there is none.
  QWidget* Control(const char* name) const;

  // Controls by object name, owned by their parent widgets.
  std::map<std::string, QWidget*> controls_;
  // Gives the run its next turn.
  QTimer runTimer_;
  std::unique_ptr<MainWindowController> controller_;
};

}  // namespace vornel
