#pragma once
// Helpers for the window tests: a window with its own program folder and
// current directory, modal boxes answered from a timer, bounded waits.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/test_support.h"
#include "ui/main_window.h"

class QWidget;

namespace vornel::test {

// Makes folder the current directory until the object goes out of scope.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& folder);
  ~ScopedCurrentDir();
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  QString previous_;
};

// Sets the program's ANSI code page (an iconv name such as CP1251) for the
// lifetime of the object.
class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(const char* codePage);
  ~ScopedAnsiCodePage();
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

 private:
  bool hadValue_;
  QByteArray previous_;
};

// A window whose "ops.txt" lives in a temporary program folder, run from a
// temporary current directory ("Flag.txt", "NameForm.txt").
class WindowUnderTest {
 public:
  WindowUnderTest();
  ~WindowUnderTest();

  // Creates the window (loading the settings); call once the folders hold
  // what the test wants the window to find.
  MainWindow& Open();
  // Destroys the window, which saves the settings.
  void Destroy() { window_.reset(); }
  MainWindow& window() { return *window_; }
  std::string programFolder() const { return programDir_.path() + "/"; }
  const TempDir& currentDir() const { return currentDir_; }

  template <class Widget>
  Widget* Find(const char* name) const {
    auto* widget = window_->findChild<Widget*>(QString::fromLatin1(name));
    if (!widget) ADD_FAILURE() << "no control named " << name;
    return widget;
  }

 private:
  TempDir programDir_;
  TempDir currentDir_;
  ScopedCurrentDir inCurrentDir_;
  std::unique_ptr<MainWindow> window_;
};

// Answers every message box that opens while it lives: records its text
// (and its title) and closes it.
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer();
  QStringList texts;
  QStringList icons;  // "critical", "information", ... per box

 private:
  QTimer timer_;
};

// Calls action every intervalMs on the event loop until the object goes.
class Repeating {
 public:
  Repeating(int intervalMs, std::function<void()> action);

 private:
  QTimer timer_;
};

// Sets the window's stop request after limitMs so that a run that should
// have ended by itself cannot hang the test; fired() tells it had to.
// Runs the event loop, as the program's own loop does, until the window's
// run is over: a run started by a button goes on in the loop's turns.
void WaitForRunEnd(MainWindow& window);

class RunWatchdog {
 public:
  RunWatchdog(MainWindow& window, int limitMs);
  bool fired() const { return *fired_; }

 private:
  std::shared_ptr<bool> fired_ = std::make_shared<bool>(false);
  QTimer timer_;
};

}  // namespace vornel::test
