// Runs that start an engine, with a real window and a real pass. Each
// window keeps its settings, batch, lock and hand-off files in a folder of
// its own (its workspace).
//
// The engine is a small shell script that behaves as the relay would make a
// real engine look: it writes a page and puts its path into "Flag.txt".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBrowser>

#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "pipeline/workspace.h"
#include "platform/fs.h"
#include "platform/run_lock.h"
#include "tests/ui/window_test_support.h"

namespace vornel::test {
namespace {

// The window's program folder and workspace: a temporary folder.
class WindowEngineRun : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectories(folder_ + "hot");
    WriteFile(folder_ + "hot/page1.png", "not really a picture");
  }

  // The engine command runs the script with the image path as its argument.
  void OpenWithEngine(const std::string& script) {
    WriteFile(folder_ + "engine.sh", script);
    window_ = std::make_unique<MainWindow>(folder_, WorkspaceIn(folder_));
    window_->show();
    Find<QLineEdit>("EditDirImg")->setText(QString::fromStdString(folder_ + "hot"));
    Find<QLineEdit>("EditCmdFR")
        ->setText(QString::fromStdString("/bin/sh " + folder_ + "engine.sh %ImgF%"));
    Find<QSpinBox>("SpinEditMaxWait")->setValue(30);
  }

  template <class Widget>
  Widget* Find(const char* name) {
    return window_->findChild<Widget*>(QString::fromLatin1(name));
  }

  TempDir temp_;
  std::string folder_ = temp_.path() + "/";
  std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowEngineRun, WindowStaysResponsiveWhileTheEngineWorks) {
  OpenWithEngine("touch '" + folder_ + "engine-running'\n"
                 "sleep 1\n"
                 "printf '<html><body><p>Hello from the engine</p></body></html>' > \"$TMPDIR/FR12.htm\"\n"
                 "rm '" + folder_ + "engine-running'\n"
                 "printf '%s' \"$TMPDIR/FR12.htm\" > '" + folder_ + "Flag.txt'\n");
  int whileEngineRan = 0;
  int withStartEnabled = 0;
  std::vector<std::string> statusWhileEngineRan;
  {
    RunWatchdog watchdog(*window_, 20000);
    Repeating sampler(20, [&] {
      if (!window_->Controller().CurrentRun().running) return;
      if (Exists(folder_ + "engine-running")) {
        ++whileEngineRan;
        statusWhileEngineRan.push_back(window_->statusBar()->currentMessage().toStdString());
      }
      if (Find<QPushButton>("ButtonStart")->isEnabled() ||
          Find<QPushButton>("ButtonStartOne")->isEnabled()) {
        ++withStartEnabled;
      }
    });
    Find<QPushButton>("ButtonStartOne")->click();
    WaitForRunEnd(*window_);
    EXPECT_FALSE(watchdog.fired());
  }
  // Events were handled while the engine was at work, and the status line
  // named the image in the engine, counting its seconds.
  EXPECT_GT(whileEngineRan, 0);
  for (const std::string& status : statusWhileEngineRan) {
    const std::string image = " жду распознавание файла." + folder_ + "hot/page1.png";
    ASSERT_GE(status.size(), image.size()) << status;
    EXPECT_EQ(status.substr(status.size() - image.size()), image) << status;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(status[0]))) << status;
  }
  EXPECT_EQ(withStartEnabled, 0);
  EXPECT_TRUE(Find<QPushButton>("ButtonStart")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("ButtonStartOne")->isEnabled());

  // The page went through the window: text, page view, text file, log.
  EXPECT_TRUE(Find<QPlainTextEdit>("MemoLastTxt")->toPlainText().contains("Hello from the engine"));
  EXPECT_TRUE(Find<QTextBrowser>("WebBrowser")->toPlainText().contains("Hello from the engine"));
  EXPECT_NE(ReadFile(folder_ + "hot/page1.txt").find("Hello from the engine"), std::string::npos);
  ASSERT_FALSE(window_->Controller().CurrentRun().log.empty());
  EXPECT_EQ(window_->Controller().CurrentRun().log.back(), "обработан файл " + folder_ + "hot/page1.png");
  std::string logLines;
  for (const std::string& line : window_->Controller().CurrentRun().log) {
    logLines += (logLines.empty() ? "" : "\n") + line;
  }
  EXPECT_EQ(Find<QPlainTextEdit>("MLog")->toPlainText().toStdString(), logLines);
}

// The engine hands over a page in a folder that does not exist: resolving
// it raises an error, which ends the loop and shows in an error box.
// Another copy runs in this program folder: the run does not start, an
// error box names the process, and the start buttons stay usable.
TEST_F(WindowEngineRun, AnotherCopyInTheProgramFolderIsNamedInAnErrorBox) {
  OpenWithEngine("touch '" + folder_ + "engine-ran'\n");
  RunLock other;
  int holder = 0;
  std::string error;
  ASSERT_EQ(other.Take(folder_ + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
  MessageBoxAnswerer answerer;
  {
    RunWatchdog watchdog(*window_, 20000);
    Find<QPushButton>("ButtonStart")->click();
    WaitForRunEnd(*window_);
    EXPECT_FALSE(watchdog.fired()) << "the refused run did not end";
  }
  ASSERT_EQ(answerer.texts.size(), 1);
  EXPECT_TRUE(answerer.texts[0].contains(QString::fromStdString(
      " уже работает другая копия (процесс " + std::to_string(getpid()) + ")")))
      << answerer.texts[0].toStdString();
  EXPECT_EQ(answerer.icons, QStringList{QStringLiteral("critical")});
  EXPECT_FALSE(Exists(folder_ + "engine-ran"));
  EXPECT_FALSE(window_->Controller().CurrentRun().running);
  EXPECT_TRUE(Find<QPushButton>("ButtonStart")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("ButtonStartOne")->isEnabled());
}

}  // namespace
}  // namespace vornel::test
