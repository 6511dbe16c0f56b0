// The window tests' driver for the Qt window (see tests/window/window_driver.h).
#include "tests/window/window_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWindow>

#include "tests/ui/window_test_support.h"

namespace vornel::test {

// Keeps the Qt window out of the driver's header. Find reports a test failure and returns null
// when no control has the name.
struct WindowDriver::Toolkit {
  WindowUnderTest form;

  QWidget* Find(const char* name) const { return form.Find<QWidget>(name); }

  // Names missing from the layout table count as not sheets.
  bool IsSheet(const char* name) const {
    const ControlLayout* row = FindControlLayout(name);
    return row && row->kind == ControlKind::kTabSheet;
  }
};

// The WindowUnderTest constructor creates the temporary folders and enters the current directory,
// but no window exists until Open.
WindowDriver::WindowDriver() : toolkit_(std::make_unique<Toolkit>()) {}

WindowDriver::~WindowDriver() = default;

// Processing events after show lets the show and layout events be handled before a test reads
// geometry or visibility.
void WindowDriver::Open() {
  toolkit_->form.Open().show();
  QApplication::processEvents();
}

void WindowDriver::Destroy() { toolkit_->form.Destroy(); }

// Goes by visibility, so a window closed by Exit or from its frame reads as not open while the
// object still exists.
bool WindowDriver::IsOpen() const { return toolkit_->form.window().isVisible(); }

MainWindowController& WindowDriver::Controller() { return toolkit_->form.window().Controller(); }

std::string WindowDriver::programFolder() const { return toolkit_->form.programFolder(); }

const TempDir& WindowDriver::currentDir() const { return toolkit_->form.currentDir(); }

// A control that is not a button is ignored without failing the test.
void WindowDriver::Click(const char* button) {
  if (auto* widget = qobject_cast<QAbstractButton*>(toolkit_->Find(button))) widget->click();
}

// Sleeps in the event loop between events until the run flag clears. A run that never ends keeps
// this waiting, so callers set a stop request from outside.
void WindowDriver::WaitForRunEnd() {
  while (Controller().CurrentRun().running) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A spin box is typed into through its inner line edit rather than through setValue.
void WindowDriver::Type(const char* control, const std::string& text) {
  QWidget* widget = toolkit_->Find(control);
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) widget = spin->findChild<QLineEdit*>();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(QString::fromStdString(text));
  } else {
    ADD_FAILURE() << control << " takes no typing";
  }
}

// Kinds are tried in order and the first match wins. A spin box gives its displayed text,
// including any prefix or suffix.
std::string WindowDriver::Text(const char* control) const {
  QWidget* widget = toolkit_->Find(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) return spin->text().toStdString();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText().toStdString();
  if (auto* page = qobject_cast<QTextBrowser*>(widget)) return page->toPlainText().toStdString();
  if (auto* status = qobject_cast<QStatusBar*>(widget)) return status->currentMessage().toStdString();
  ADD_FAILURE() << control << " shows no text";
  return {};
}

// Gives false for a missing control or one that is not a button, as well as for one that is
// unchecked.
bool WindowDriver::Checked(const char* control) const {
  auto* box = qobject_cast<QAbstractButton*>(toolkit_->Find(control));
  return box && box->isChecked();
}

bool WindowDriver::Enabled(const char* control) const { return toolkit_->Find(control)->isEnabled(); }

bool WindowDriver::Visible(const char* control) const { return toolkit_->Find(control)->isVisible(); }

std::string WindowDriver::Caption() const { return toolkit_->form.window().windowTitle().toStdString(); }

// A sheet shows no caption itself, so the text comes from its tab control, found from the sheet's
// table row. Group boxes expose "title"; other controls use "text", and a control with neither
// gives an empty string.
std::string WindowDriver::CaptionOf(const char* control) const {
  QWidget* widget = toolkit_->Find(control);
  if (toolkit_->IsSheet(control)) {
    auto* tabs = toolkit_->form.Find<QTabWidget>(FindControlLayout(control)->parent);
    // The tab at the sheet's place in the table.
    return tabs->tabText(SheetIndex(control)).toStdString();
  }
  const QVariant title = widget->property("title");
  return (title.isValid() ? title.toString() : widget->property("text").toString()).toStdString();
}

std::string WindowDriver::HintOf(const char* control) const {
  return toolkit_->Find(control)->toolTip().toStdString();
}

// Skips Qt's inner widgets whose names are not in the layout table. Reaching the window itself
// gives "", and running off the top gives "(none)".
std::string WindowDriver::ParentOf(const char* control) const {
  for (QWidget* up = toolkit_->Find(control)->parentWidget(); up; up = up->parentWidget()) {
    if (up == &toolkit_->form.window()) return "";
    if (FindControlLayout(up->objectName().toStdString().c_str())) return up->objectName().toStdString();
  }
  return "(none)";
}

// The place is relative to the parent widget.
LayoutRect WindowDriver::PlaceOf(const char* control) const {
  const QRect place = toolkit_->Find(control)->geometry();
  return {place.x(), place.y(), place.width(), place.height()};
}

std::string WindowDriver::FrontSheet(const char* tabControl) const {
  return toolkit_->form.Find<QTabWidget>(tabControl)->currentWidget()->objectName().toStdString();
}

void WindowDriver::ShowSheet(const char* sheet) {
  toolkit_->form.Find<QTabWidget>(FindControlLayout(sheet)->parent)->setCurrentWidget(toolkit_->Find(sheet));
  QApplication::processEvents();
}

// Grows or shrinks the window by the gap between the wanted and current sheet sizes. For example,
// a sheet of 720×600 that should be 800×650 makes a 728×682 window become 808×732. Events are then
// pumped in up to 200 rounds of 5 ms until the sheet matches, and the test fails if it never does.
void WindowDriver::SizeSheetsTo(LayoutSize size) {
  // A new window size reaches the sheets through the platform's queue of
  // window events, and only the sheet in front follows at once.
  const QSize wanted(size.width, size.height);
  QWidget* sheet = toolkit_->Find("TabSheetControl");
  ShowSheet("TabSheetControl");
  MainWindow& window = toolkit_->form.window();
  window.resize(window.size() + wanted - sheet->size());
  for (int round = 0; round < 200 && sheet->size() != wanted; ++round) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_EQ(sheet->size(), wanted);
}

// Closes through the native window, as the frame's close button would, rather than through
// QWidget::close.
void WindowDriver::CloseFromFrame() {
  toolkit_->form.window().windowHandle()->close();
  QApplication::processEvents();
}

void WindowDriver::Pump() { QApplication::processEvents(); }

// The action runs on every timeout while the object lives; destroying it destroys the timer and
// stops the calls.
struct Every::Timer {
  QTimer timer;
};

Every::Every(int intervalMs, std::function<void()> action) : timer_(std::make_unique<Timer>()) {
  QObject::connect(&timer_->timer, &QTimer::timeout, std::move(action));
  timer_->timer.start(intervalMs);
}

Every::~Every() = default;

}  // namespace vornel::test
