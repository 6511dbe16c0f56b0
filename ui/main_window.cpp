/*
 * The Qt main window as the view that MainWindowController drives: the controller reads and writes
 * controls by their names in the layout table, and the window forwards edits and clicks back to it
 * as ControlEdited and Clicked. Construction builds the widgets, creates the controller, connects
 * signals, then calls Open; destruction calls Finish first. Text is UTF-8 on the controller's side
 * and QString in the widgets.
 */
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
#include <utility>

#include "html/charset.h"
#include "platform/clock.h"
#include "platform/working_folder.h"
#include "ui/folder_picker.h"
#include "ui/limit_box.h"
#include "window_layout/core_actions.h"
#include "window_layout/main_window_layout.h"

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

// BuildLayout fills controls_ before ConnectControls reads it, and Open comes last, so any signal
// fired while Open fills the controls already reaches the controller.
MainWindow::MainWindow(const std::string& programFolder, Workspace workspace) {
  BuildLayout();
  controller_ = std::make_unique<MainWindowController>(*this, programFolder,
                                                       CoreWindowActions(std::move(workspace)));
  ConnectControls();
  runTimer_.setSingleShot(true);
  connect(&runTimer_, &QTimer::timeout, this, [this] { controller_->RunTurn(); });
  controller_->Open();
  // Registered once the window is set up and reset to nullptr in the destructor.
  SetBeepFunction(BeepWindow);
}

MainWindow::~MainWindow() {
  // Runs before any member or widget is destroyed.
  controller_->Finish();
  SetBeepFunction(nullptr);
}

void MainWindow::ConnectControls() {
  for (const auto& [name, widget] : controls_) {
    // Every key in controls_ must have a row in the layout table, since the result is
    // dereferenced; the lambda captures the table's name pointer.
    const char* control = FindControlLayout(name.c_str())->name;
    auto edited = [this, control] { controller_->ControlEdited(control); };
    // Widgets that match none of these types get no connection.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      connect(edit, &QLineEdit::textChanged, this, edited);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      connect(box, &QCheckBox::toggled, this, edited);
    } else if (auto* limit = qobject_cast<LimitBox*>(widget)) {
      connect(limit, &LimitBox::LimitChanged, this, edited);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      connect(button, &QPushButton::clicked, this, [this, control] { controller_->Clicked(control); });
    }
  }
}

QWidget* MainWindow::Control(const char* name) const {
  // The status bar is not kept in controls_, so its name is matched first.
  if (name == std::string(MainWindowLayout().statusBarName)) return statusBar();
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

// View.

std::string MainWindow::Text(const char* control) const {
  QWidget* widget = Control(control);
  // Checked before QLineEdit so that partial text such as "-" reads as "0" through Limit.
  if (auto* limit = qobject_cast<LimitBox*>(widget)) return std::to_string(limit->Limit());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return ToUtf8(edit->text());
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return ToUtf8(memo->toPlainText());
  if (auto* bar = qobject_cast<QStatusBar*>(widget)) return ToUtf8(bar->currentMessage());
  return {};
}

void MainWindow::SetText(const char* control, const std::string& text) {
  QWidget* widget = Control(control);
  if (auto* limit = qobject_cast<LimitBox*>(widget)) {
    // Text that is not a whole number sets the value 0.
    limit->setValue(FromUtf8(text).toInt());
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(FromUtf8(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    QString shown = FromUtf8(text);
    // CR LF pairs become single newlines, so each break shows as one line break in the control.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(shown);
  } else if (auto* bar = qobject_cast<QStatusBar*>(widget)) {
    bar->showMessage(FromUtf8(text));
  }
}

void MainWindow::AppendLine(const char* control, const std::string& line) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(Control(control))) {
    memo->appendPlainText(FromUtf8(line));
  }
}

bool MainWindow::Checked(const char* control) const {
  auto* box = qobject_cast<QCheckBox*>(Control(control));
  return box && box->isChecked();
}

void MainWindow::SetChecked(const char* control, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Control(control))) box->setChecked(checked);
}

void MainWindow::Enable(const char* control, bool enabled) {
  if (QWidget* widget = Control(control)) widget->setEnabled(enabled);
}

void MainWindow::ShowSheet(const char* sheet) {
  const ControlLayout* row = FindControlLayout(sheet);
  if (!row) return;
  // A sheet's parent in the layout table is its tab widget, and the sheet becomes the current tab.
  if (auto* tabs = qobject_cast<QTabWidget*>(Control(row->parent))) {
    tabs->setCurrentWidget(Control(sheet));
  }
}

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(FromUtf8(caption)); }

// The page's bytes are in the character set it declares (or that its bytes
// show), as the converter reads them, not necessarily in the ANSI code page.
void MainWindow::ShowPage(const char* control, const std::string& html) {
  if (auto* view = qobject_cast<QTextBrowser*>(Control(control))) {
    view->setHtml(QString::fromStdString(HtmlToUtf8(html)));
  }
}

void MainWindow::ShowMessage(const std::string& text) {
  QMessageBox box(this);
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setText(FromUtf8(text));
  box.exec();
}

void MainWindow::ShowError(const std::string& text) {
  QMessageBox::critical(this, QCoreApplication::applicationName(), FromUtf8(text));
}

void MainWindow::SetBusyCursor(bool busy) {
  // Override cursors stack, so each SetBusyCursor(true) needs a matching SetBusyCursor(false).
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// Lets the window repaint and handle input during long work on the controller's side.
void MainWindow::DispatchEvents() { QCoreApplication::processEvents(); }

// QTimer::start restarts a running single-shot timer, so repeated calls leave one pending turn and
// push it back.
void MainWindow::ScheduleRunTurn(unsigned milliseconds) { runTimer_.start(static_cast<int>(milliseconds)); }

void MainWindow::PickFolderInto(const char* field) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control(field))) vornel::PickFolderInto(this, edit);
}

void MainWindow::Close() { close(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // When the controller refuses, the event is ignored and the window stays open.
  if (!controller_->MayClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace vornel
