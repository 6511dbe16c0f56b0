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

#include "association/association_commands.h"
#include "html/charset.h"
#include "pipeline/hot_folder.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/working_folder.h"
#include "settings/settings_store.h"
#include "ui/folder_picker.h"
#include "ui/limit_box.h"

namespace vornel {
namespace {

// The state holds the program's 8-bit text in the ANSI code page (the
// locale's character set unless overridden); the controls hold Unicode.
QString FromAnsi(const std::string& text) { return QString::fromStdString(AnsiToUtf8(text)); }

std::string ToAnsi(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

void BeepWindow() { QApplication::beep(); }

}  // namespace

TFormFRCmd::TFormFRCmd() : TFormFRCmd(WorkingFolder()) {}

TFormFRCmd::TFormFRCmd(const std::string& programFolder) : programFolder_(programFolder) {
  BuildLayout();
  FormCreate();
  SetBeepFunction(BeepWindow);
}

TFormFRCmd::~TFormFRCmd() {
  FormDestroy();
  SetBeepFunction(nullptr);
  while (busyDepth_ > 0) SetBusyCursor(false);
}

void TFormFRCmd::FormCreate() {
  try {
    SettingsLoadFrom(*this, programFolder_);
  } catch (const std::exception& error) {
    // The window opens regardless, with what could be loaded.
    ShowError(FromAnsi(error.what()));
  }
  ShowSettings();
  setWindowTitle(FromAnsi(state_.Caption));
  BindControls();
}

void TFormFRCmd::FormDestroy() {
  std::string error;
  if (!SettingsSaveTo(*this, programFolder_, error)) ShowError(FromAnsi(error));
}

void TFormFRCmd::ShowSettings() {
  EditCmdFR->setText(FromAnsi(state_.EditCmdFR));
  EditDomain->setText(FromAnsi(state_.EditDomain));
  EditUserName->setText(FromAnsi(state_.EditUserName));
  EditPassword->setText(FromAnsi(state_.EditPassword));
  EditDirImg->setText(FromAnsi(state_.EditDirImg));
  CheckBoxDelImg->setChecked(state_.CheckBoxDelImg);
  EditPathSaveHtml->setText(FromAnsi(state_.EditPathSaveHtml));
  CBoxSaveHtml->setChecked(state_.CBoxSaveHtml);
  CkBoxDivDir->setChecked(state_.CkBoxDivDir);
  CBoxTestDirPage->setChecked(state_.CBoxTestDirPage);
  SpinEditMaxWait->setValue(state_.SpinEditMaxWait);
}

void TFormFRCmd::BindControls() {
  auto bindText = [this](QLineEdit* edit, std::string WindowState::*member) {
    connect(edit, &QLineEdit::textChanged, this,
            [this, member](const QString& text) { state_.*member = ToAnsi(text); });
  };
  bindText(EditCmdFR, &WindowState::EditCmdFR);
  bindText(EditDomain, &WindowState::EditDomain);
  bindText(EditUserName, &WindowState::EditUserName);
  bindText(EditPassword, &WindowState::EditPassword);
  bindText(EditDirImg, &WindowState::EditDirImg);
  bindText(EditPathSaveHtml, &WindowState::EditPathSaveHtml);

  auto bindCheck = [this](QCheckBox* box, bool WindowState::*member) {
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) { state_.*member = on; });
  };
  bindCheck(CheckBoxDelImg, &WindowState::CheckBoxDelImg);
  bindCheck(CBoxSaveHtml, &WindowState::CBoxSaveHtml);
  bindCheck(CkBoxDivDir, &WindowState::CkBoxDivDir);
  bindCheck(CBoxTestDirPage, &WindowState::CBoxTestDirPage);

  connect(SpinEditMaxWait, &LimitBox::LimitChanged, this,
          [this](int limit) { state_.SpinEditMaxWait = limit; });

  connect(ButtonStartOne, &QPushButton::clicked, this, &TFormFRCmd::ButtonStartOneClick);
  connect(ButtonStart, &QPushButton::clicked, this, &TFormFRCmd::ButtonStartClick);
  connect(ButtonStop, &QPushButton::clicked, this, &TFormFRCmd::ButtonStopClick);
  connect(ButtonExit, &QPushButton::clicked, this, &TFormFRCmd::ButtonExitClick);
  connect(ButtonGetDirImg, &QPushButton::clicked, this, &TFormFRCmd::ButtonGetDirImgClick);
  connect(ButtonGetPathSaveHtml, &QPushButton::clicked, this,
          &TFormFRCmd::ButtonGetPathSaveHtmlClick);
  connect(ButtonFTYPE, &QPushButton::clicked, this, &TFormFRCmd::ButtonFTYPEClick);
  connect(ButtonSaveAss, &QPushButton::clicked, this, &TFormFRCmd::ButtonSaveAssClick);
  connect(ButtonAppAss, &QPushButton::clicked, this, &TFormFRCmd::ButtonAppAssClick);
  connect(ButtonRestoreAss, &QPushButton::clicked, this, &TFormFRCmd::ButtonRestoreAssClick);
  connect(ButtonASSOCHtm, &QPushButton::clicked, this, &TFormFRCmd::ButtonASSOCHtmClick);
}

// Front end.

void TFormFRCmd::AddLog(const std::string& line) {
  state_.MLog.push_back(line);
  MLog->appendPlainText(FromAnsi(line));
}

void TFormFRCmd::SetStatus(const std::string& text) {
  state_.Status = text;
  StatusBar->showMessage(FromAnsi(text));
}

void TFormFRCmd::SetLastText(const std::string& text) {
  state_.MemoLastTxt = text;
  QString shown = FromAnsi(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  MemoLastTxt->setPlainText(shown);
}

// The page's bytes are in the character set it declares (or that its bytes
// show), as the converter reads them, not necessarily in the ANSI code page.
void TFormFRCmd::ShowPage(const std::string& html) {
  WebBrowser->setHtml(QString::fromStdString(HtmlToUtf8(html)));
}

void TFormFRCmd::ShowMessage(const std::string& text) {
  QMessageBox box(this);
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setText(FromAnsi(text));
  box.exec();
}

void TFormFRCmd::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyDepth_;
  } else if (busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyDepth_;
  }
}

void TFormFRCmd::RunStarted() {
  state_.Running = true;
  ButtonStartOne->setEnabled(false);
  ButtonStart->setEnabled(false);
  PageControlMain->setCurrentWidget(TabSheetWebB);
  PageControlDoc->setCurrentWidget(TabSheetHtm);
}

void TFormFRCmd::RunFinished() {
  state_.Running = false;
  ButtonStartOne->setEnabled(true);
  ButtonStart->setEnabled(true);
}

void TFormFRCmd::DispatchEvents() { QCoreApplication::processEvents(); }

// Handlers.

void TFormFRCmd::ButtonStartOneClick() {
  Guarded([this] { RunOnce(*this); });
}

void TFormFRCmd::ButtonStartClick() {
  Guarded([this] { RunLoop(*this); });
}

void TFormFRCmd::ButtonStopClick() { RequestStop(*this); }

void TFormFRCmd::ButtonExitClick() {
  // A running loop ends at its next check; the window closes when it has.
  state_.StopRequested = true;
  close();
}

void TFormFRCmd::ButtonGetDirImgClick() { PickFolderInto(this, EditDirImg); }

void TFormFRCmd::ButtonGetPathSaveHtmlClick() { PickFolderInto(this, EditPathSaveHtml); }

void TFormFRCmd::ButtonFTYPEClick() {
  Guarded([this] { vornel::ButtonFTYPEClick(*this); });
}

void TFormFRCmd::ButtonSaveAssClick() {
  Guarded([this] { vornel::ButtonSaveAssClick(*this); });
}

void TFormFRCmd::ButtonAppAssClick() {
  Guarded([this] { vornel::ButtonAppAssClick(*this); });
}

void TFormFRCmd::ButtonRestoreAssClick() {
  Guarded([this] { vornel::ButtonRestoreAssClick(*this); });
}

void TFormFRCmd::ButtonASSOCHtmClick() {
  Guarded([this] { vornel::ButtonASSOCHtmClick(*this); });
}

void TFormFRCmd::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(FromAnsi(error.what()));
  } catch (...) {
    // Nothing may leave a handler into the event loop.
    ShowError(QStringLiteral("Unknown error"));
  }
  // A close asked for while a run was active happens once no run is left.
  if (closeWhenIdle_ && !state_.Running) {
    closeWhenIdle_ = false;
    close();
  }
}

void TFormFRCmd::ShowError(const QString& text) {
  QMessageBox::critical(this, QCoreApplication::applicationName(), text);
}

void TFormFRCmd::closeEvent(QCloseEvent* event) {
  // The run's handler is still on the stack, dispatching events: the window
  // must outlive it. The run goes on (Exit has asked it to stop) and the
  // window closes once it is over.
  if (state_.Running) {
    closeWhenIdle_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace vornel
