#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <exception>
#include <utility>

#include "association/association_commands.h"
#include "html/charset.h"
#include "pipeline/hot_folder.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/working_folder.h"
#include "pipeline/front_end_settings.h"
#include "ui/folder_picker.h"
#include "ui/limit_box.h"

namespace vornel {
namespace {

// The program's text is UTF-8 (see platform/codepage.h); the controls hold
// Unicode.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::string ToUtf8(const QString& text) { return text.toStdString(); }

void BeepWindow() { QApplication::beep(); }

}  // namespace

MainWindow::MainWindow() : MainWindow(WorkingFolder()) {}

MainWindow::MainWindow(const std::string& programFolder)
    : MainWindow(programFolder, ProgramWorkspace()) {}

MainWindow::MainWindow(const std::string& programFolder, Workspace workspace)
    : programFolder_(programFolder), workspace_(std::move(workspace)) {
  BuildLayout();
  LoadSettings();
  SetBeepFunction(BeepWindow);
}

MainWindow::~MainWindow() {
  SaveSettings();
  SetBeepFunction(nullptr);
  while (busyDepth_ > 0) SetBusyCursor(false);
}

void MainWindow::LoadSettings() {
  try {
    LoadSettingsInto(*this, settingsStore_, programFolder_);
  } catch (const std::exception& error) {
    // The window opens regardless, with what could be loaded.
    ShowError(FromUtf8(error.what()));
  }
  ShowSettings();
  setWindowTitle(FromUtf8(run_.caption));
  BindControls();
}

void MainWindow::SaveSettings() {
  std::string error;
  if (!SaveSettingsOf(*this, settingsStore_, programFolder_, error)) ShowError(FromUtf8(error));
}

void MainWindow::ShowSettings() {
  EditCmdFR->setText(FromUtf8(settings_.engineCommand));
  EditDomain->setText(FromUtf8(settings_.otherAccountDomain));
  EditUserName->setText(FromUtf8(settings_.otherAccountUser));
  EditPassword->setText(FromUtf8(settings_.otherAccountPassword));
  EditDirImg->setText(FromUtf8(settings_.hotFolder));
  CheckBoxDelImg->setChecked(settings_.deleteImages);
  EditPathSaveHtml->setText(FromUtf8(settings_.archiveFolder));
  CBoxSaveHtml->setChecked(settings_.archivePages);
  CkBoxDivDir->setChecked(settings_.archiveByFirstTwoLetters);
  CBoxTestDirPage->setChecked(settings_.skipPagesAlreadyArchived);
  SpinEditMaxWait->setValue(settings_.limitSeconds);
}

void MainWindow::BindControls() {
  auto bindText = [this](QLineEdit* edit, std::string Settings::*member) {
    connect(edit, &QLineEdit::textChanged, this,
            [this, member](const QString& text) { settings_.*member = ToUtf8(text); });
  };
  bindText(EditCmdFR, &Settings::engineCommand);
  bindText(EditDomain, &Settings::otherAccountDomain);
  bindText(EditUserName, &Settings::otherAccountUser);
  bindText(EditPassword, &Settings::otherAccountPassword);
  bindText(EditDirImg, &Settings::hotFolder);
  bindText(EditPathSaveHtml, &Settings::archiveFolder);

  auto bindCheck = [this](QCheckBox* box, bool Settings::*member) {
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) { settings_.*member = on; });
  };
  bindCheck(CheckBoxDelImg, &Settings::deleteImages);
  bindCheck(CBoxSaveHtml, &Settings::archivePages);
  bindCheck(CkBoxDivDir, &Settings::archiveByFirstTwoLetters);
  bindCheck(CBoxTestDirPage, &Settings::skipPagesAlreadyArchived);

  connect(SpinEditMaxWait, &LimitBox::LimitChanged, this,
          [this](int limit) { settings_.limitSeconds = limit; });

  connect(ButtonStartOne, &QPushButton::clicked, this, &MainWindow::OnStartOnce);
  connect(ButtonStart, &QPushButton::clicked, this, &MainWindow::OnStartLoop);
  connect(ButtonStop, &QPushButton::clicked, this, &MainWindow::OnStop);
  connect(ButtonExit, &QPushButton::clicked, this, &MainWindow::OnExit);
  connect(ButtonGetDirImg, &QPushButton::clicked, this, &MainWindow::OnPickHotFolder);
  connect(ButtonGetPathSaveHtml, &QPushButton::clicked, this, &MainWindow::OnPickArchiveFolder);
  connect(ButtonFTYPE, &QPushButton::clicked, this, &MainWindow::OnRegisterOwnFileType);
  connect(ButtonSaveAss, &QPushButton::clicked, this, &MainWindow::OnSaveHtmAssociation);
  connect(ButtonAppAss, &QPushButton::clicked, this, &MainWindow::OnAssociateHtmWithOwnType);
  connect(ButtonRestoreAss, &QPushButton::clicked, this, &MainWindow::OnRestoreHtmAssociation);
  connect(ButtonASSOCHtm, &QPushButton::clicked, this, &MainWindow::OnResetHtmAssociation);
}

// Front end.

void MainWindow::AddLog(const std::string& line) {
  run_.log.push_back(line);
  MLog->appendPlainText(FromUtf8(line));
}

void MainWindow::SetStatus(const std::string& text) {
  run_.status = text;
  StatusBar->showMessage(FromUtf8(text));
}

void MainWindow::SetLastText(const std::string& text) {
  run_.lastText = text;
  QString shown = FromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  MemoLastTxt->setPlainText(shown);
}

// The page's bytes are in the character set it declares (or that its bytes
// show), as the converter reads them, not necessarily in the ANSI code page.
void MainWindow::ShowPage(const std::string& html) {
  WebBrowser->setHtml(QString::fromStdString(HtmlToUtf8(html)));
}

void MainWindow::ShowMessage(const std::string& text) {
  QMessageBox box(this);
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setText(FromUtf8(text));
  box.exec();
}

void MainWindow::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyDepth_;
  } else if (busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyDepth_;
  }
}

void MainWindow::RunStarted() {
  run_.running = true;
  ButtonStartOne->setEnabled(false);
  ButtonStart->setEnabled(false);
  PageControlMain->setCurrentWidget(TabSheetWebB);
  PageControlDoc->setCurrentWidget(TabSheetHtm);
}

void MainWindow::RunFinished() {
  run_.running = false;
  ButtonStartOne->setEnabled(true);
  ButtonStart->setEnabled(true);
}

void MainWindow::DispatchEvents() { QCoreApplication::processEvents(); }

// Handlers.

void MainWindow::OnStartOnce() {
  Guarded([this] {
    HiddenEngineRunner engine;
    RunOnce(*this, workspace_, engine);
  });
}

void MainWindow::OnStartLoop() {
  Guarded([this] {
    HiddenEngineRunner engine;
    RunLoop(*this, workspace_, engine);
  });
}

void MainWindow::OnStop() { RequestStop(*this); }

void MainWindow::OnExit() {
  // A running loop ends at its next check; the window closes when it has.
  run_.stopRequested = true;
  close();
}

void MainWindow::OnPickHotFolder() { PickFolderInto(this, EditDirImg); }

void MainWindow::OnPickArchiveFolder() { PickFolderInto(this, EditPathSaveHtml); }

void MainWindow::OnRegisterOwnFileType() {
  Guarded([this] { vornel::RegisterOwnFileType(*this, *this); });
}

void MainWindow::OnSaveHtmAssociation() {
  Guarded([this] { vornel::SaveHtmAssociation(*this, *this); });
}

void MainWindow::OnAssociateHtmWithOwnType() {
  Guarded([this] { vornel::AssociateHtmWithOwnType(*this, *this); });
}

void MainWindow::OnRestoreHtmAssociation() {
  Guarded([this] { vornel::RestoreHtmAssociation(*this, *this); });
}

void MainWindow::OnResetHtmAssociation() {
  Guarded([this] { vornel::ResetHtmAssociation(*this, *this); });
}

void MainWindow::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(FromUtf8(error.what()));
  } catch (...) {
    // Nothing may leave a handler into the event loop.
    ShowError(QStringLiteral("Unknown error"));
  }
  // A close asked for while a run was active happens once no run is left.
  if (closeWhenIdle_ && !run_.running) {
    closeWhenIdle_ = false;
    close();
  }
}

void MainWindow::ShowError(const QString& text) {
  QMessageBox::critical(this, QCoreApplication::applicationName(), text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The run's handler is still on the stack, dispatching events: the window
  // must outlive it. The run goes on (Exit has asked it to stop) and the
  // window closes once it is over.
  if (run_.running) {
    closeWhenIdle_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace vornel
