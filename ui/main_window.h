#pragma once
// The main window: a thin binding of controls to the settings, the run
// modes and the association commands. Every edit of a control updates the
// settings at once, so the pipeline reads the current value at the moment of use.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>

#include "pipeline/workspace.h"
#include "pipeline/front_end.h"
#include "settings/settings_store.h"

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextBrowser;

namespace vornel {

class LimitBox;

class MainWindow : public QMainWindow, public FrontEnd {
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

 public slots:
  void OnStartOnce();
  void OnStartLoop();
  void OnStop();
  void OnExit();
  void OnPickHotFolder();
  void OnPickArchiveFolder();
  void OnRegisterOwnFileType();
  void OnSaveHtmAssociation();
  void OnAssociateHtmWithOwnType();
  void OnRestoreHtmAssociation();
  void OnResetHtmAssociation();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Creates every control at its place (main_window_layout.cpp).
  void BuildLayout();
  void LoadSettings();
  void SaveSettings();
  // Shows the settings in the controls.
  void ShowSettings();
  // Makes every edit of a control update the settings at once.
  void BindControls();
  // Runs a handler; an error it raises goes to the error box. When a close
  // was asked for during a run, the window closes once the run is over.
  void Guarded(const std::function<void()>& handler);
  void ShowError(const QString& text);

  std::string programFolder_;
  SettingsStore settingsStore_;
  Workspace workspace_;
  Settings settings_;
  RunState run_;
  int busyDepth_ = 0;
  bool closeWhenIdle_ = false;

  // Controls, owned by their parent widgets.
  QTabWidget* PageControlMain = nullptr;
  QStatusBar* StatusBar = nullptr;
  QWidget* TabSheetControl = nullptr;
  QGroupBox* GroupBoxFROp = nullptr;
  QLineEdit* EditCmdFR = nullptr;
  QLabel* LabelDomain = nullptr;
  QLineEdit* EditDomain = nullptr;
  QLabel* LabelUserName = nullptr;
  QLineEdit* EditUserName = nullptr;
  QLabel* LabelPassword = nullptr;
  QLineEdit* EditPassword = nullptr;
  QGroupBox* GroupBoxOCR = nullptr;
  QLineEdit* EditDirImg = nullptr;
  QPushButton* ButtonGetDirImg = nullptr;
  QCheckBox* CheckBoxDelImg = nullptr;
  QGroupBox* GBoxPathSaveHtml = nullptr;
  QLineEdit* EditPathSaveHtml = nullptr;
  QPushButton* ButtonGetPathSaveHtml = nullptr;
  QCheckBox* CBoxSaveHtml = nullptr;
  QCheckBox* CkBoxDivDir = nullptr;
  QCheckBox* CBoxTestDirPage = nullptr;
  QGroupBox* GroupBoxAcEx = nullptr;
  QPushButton* ButtonFTYPE = nullptr;
  QPushButton* ButtonSaveAss = nullptr;
  QPushButton* ButtonAppAss = nullptr;
  QPushButton* ButtonRestoreAss = nullptr;
  QPushButton* ButtonASSOCHtm = nullptr;
  QGroupBox* GroupBoxControl = nullptr;
  QPushButton* ButtonStartOne = nullptr;
  QPushButton* ButtonStart = nullptr;
  QPushButton* ButtonStop = nullptr;
  QLabel* LabelMaxWait = nullptr;
  LimitBox* SpinEditMaxWait = nullptr;
  QGroupBox* GroupBoxLog = nullptr;
  QPlainTextEdit* MLog = nullptr;
  QWidget* TabSheetWebB = nullptr;
  QGroupBox* GroupBoxLastDoc = nullptr;
  QTabWidget* PageControlDoc = nullptr;
  QWidget* TabSheetHtm = nullptr;
  QTextBrowser* WebBrowser = nullptr;
  QWidget* TabSheetTxt = nullptr;
  QPlainTextEdit* MemoLastTxt = nullptr;
  QWidget* TabSheetHelp = nullptr;
  QPlainTextEdit* MemoHelp = nullptr;
  QWidget* TabSheetExit = nullptr;
  QPushButton* ButtonExit = nullptr;
};

}  // namespace vornel
