/*
 * Implements the window tests' helpers: scoped changes to the current directory and to the ANSI
 * code-page variable, each undone in its destructor, a window that owns temporary program and
 * current folders, and timer helpers that answer message boxes, repeat an action, wait for a run
 * and stop a run that runs too long. The timers fire only while the Qt event loop turns, so the
 * test must be waiting in processEvents for them to act.
 */
#include "tests/ui/window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace vornel::test {

// The old directory is saved before switching so that the destructor can restore it.
ScopedCurrentDir::ScopedCurrentDir(const std::string& folder) : previous_(QDir::currentPath()) {
  QDir::setCurrent(QString::fromStdString(folder));
}

ScopedCurrentDir::~ScopedCurrentDir() { QDir::setCurrent(previous_); }

namespace {
constexpr const char* kAnsiVariable = "VORNEL_ANSI_CODEPAGE";
}

// Records whether the variable was set separately from its value, so an unset variable is removed
// again rather than left set to empty.
ScopedAnsiCodePage::ScopedAnsiCodePage(const char* codePage)
    : hadValue_(qEnvironmentVariableIsSet(kAnsiVariable)), previous_(qgetenv(kAnsiVariable)) {
  qputenv(kAnsiVariable, codePage);
}

ScopedAnsiCodePage::~ScopedAnsiCodePage() {
  if (hadValue_) {
    qputenv(kAnsiVariable, previous_);
  } else {
    qunsetenv(kAnsiVariable);
  }
}

// Members start in declaration order, so both folders exist before the current directory moves
// into one of them.
WindowUnderTest::WindowUnderTest() : inCurrentDir_(currentDir_.path()) {}

WindowUnderTest::~WindowUnderTest() { window_.reset(); }

MainWindow& WindowUnderTest::Open() {
  window_ = std::make_unique<MainWindow>(programFolder());
  return *window_;
}

// Every 20 ms, takes only a modal QMessageBox, records its text and icon, then done(0) ends its
// modal loop.
MessageBoxAnswerer::MessageBoxAnswerer() {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    texts << box->text();
    switch (box->icon()) {
      case QMessageBox::Critical: icons << QStringLiteral("critical"); break;
      case QMessageBox::Warning: icons << QStringLiteral("warning"); break;
      case QMessageBox::Information: icons << QStringLiteral("information"); break;
      default: icons << QStringLiteral("none"); break;
    }
    box->done(0);
  });
  timer_.start(20);
}

Repeating::Repeating(int intervalMs, std::function<void()> action) {
  QObject::connect(&timer_, &QTimer::timeout, std::move(action));
  timer_.start(intervalMs);
}

void WaitForRunEnd(MainWindow& window) {
  while (window.Controller().CurrentRun().running) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The lambda holds its own copy of the flag pointer, but it refers to the window, which must
// outlive the watchdog. It only sets the stop request, so the run ends at its next check.
RunWatchdog::RunWatchdog(MainWindow& window, int limitMs) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [&window, fired = fired_] {
    *fired = true;
    window.Controller().CurrentRun().stopRequested = true;
  });
  timer_.start(limitMs);
}

}  // namespace vornel::test
