// Runs started from the window: the start buttons and tabs while a run is
// active, STOP, Exit and closing during a run, errors raised by a run, and
// the window staying responsive while the engine works.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWindow>

#include "tests/ui/window_test_support.h"

namespace vornel::test {
namespace {

// What the window looked like at one moment of a run.
struct Sample {
  bool running;
  bool startOneEnabled;
  bool startEnabled;
  bool stopEnabled;
  bool visible;
  QString mainTab;
  QString docTab;
};

class WindowRun : public testing::Test {
 protected:
  void SetUp() override {
    form_.Open().show();
    // An empty hot folder: every pass lists it and finds nothing.
    Find<QLineEdit>("EditDirImg")->setText(QString::fromStdString(hot_.path()));
    QApplication::processEvents();
  }

  template <class Widget>
  Widget* Find(const char* name) {
    return form_.Find<Widget>(name);
  }

  Sample Take() {
    return {form_.window().Controller().CurrentRun().running,
            Find<QPushButton>("ButtonStartOne")->isEnabled(),
            Find<QPushButton>("ButtonStart")->isEnabled(),
            Find<QPushButton>("ButtonStop")->isEnabled(),
            form_.window().isVisible(),
            Find<QTabWidget>("PageControlMain")->currentWidget()->objectName(),
            Find<QTabWidget>("PageControlDoc")->currentWidget()->objectName()};
  }

  // Samples the window while the run dispatches events and does what the
  // test asks at the given sample numbers.
  void RunSampling(const char* startButton, std::function<void(int)> atSample) {
    RunWatchdog watchdog(form_.window(), 20000);
    Repeating sampler(20, [&] {
      if (!form_.window().Controller().CurrentRun().running) return;
      samples_.push_back(Take());
      atSample(static_cast<int>(samples_.size()));
    });
    Find<QPushButton>(startButton)->click();
    after_ = Take();
    EXPECT_FALSE(watchdog.fired()) << "the run did not end by itself";
  }

  TempDir hot_;
  WindowUnderTest form_;
  std::vector<Sample> samples_;
  Sample after_{};
};

TEST_F(WindowRun, SingleRunShowsTheLastDocumentAndGivesTheStartButtonsBack) {
  Find<QTabWidget>("PageControlDoc")->setCurrentIndex(1);
  Find<QPushButton>("ButtonStop")->click();  // idle: only sets the request
  EXPECT_TRUE(form_.window().Controller().CurrentRun().stopRequested);
  EXPECT_FALSE(form_.window().Controller().CurrentRun().running);

  RunSampling("ButtonStartOne", [](int) {});
  EXPECT_FALSE(form_.window().Controller().CurrentRun().stopRequested) << "a start clears an earlier STOP";
  EXPECT_FALSE(after_.running);
  EXPECT_TRUE(after_.startOneEnabled);
  EXPECT_TRUE(after_.startEnabled);
  EXPECT_EQ(after_.mainTab, "TabSheetWebB");
  EXPECT_EQ(after_.docTab, "TabSheetHtm");
  EXPECT_TRUE(form_.window().Controller().CurrentRun().log.empty());
}

TEST_F(WindowRun, LoopRunsWithTheStartButtonsDisabledUntilStop) {
  RunSampling("ButtonStart", [&](int sample) {
    // Settings edited during the run are there for the next read.
    if (sample == 2) Find<QSpinBox>("SpinEditMaxWait")->setValue(33);
    if (sample == 5) Find<QPushButton>("ButtonStop")->click();
  });
  ASSERT_GE(samples_.size(), 5u);
  for (const Sample& sample : samples_) {
    EXPECT_FALSE(sample.startOneEnabled);
    EXPECT_FALSE(sample.startEnabled);
    EXPECT_TRUE(sample.stopEnabled);
    EXPECT_EQ(sample.mainTab, "TabSheetWebB");
    EXPECT_EQ(sample.docTab, "TabSheetHtm");
  }
  EXPECT_EQ(form_.window().Controller().CurrentSettings().limitSeconds, 33);
  EXPECT_FALSE(after_.running);
  EXPECT_TRUE(after_.startOneEnabled);
  EXPECT_TRUE(after_.startEnabled);
  EXPECT_TRUE(after_.visible);
}

TEST_F(WindowRun, ExitDuringARunEndsItThenClosesTheWindowAndSavesTheSettings) {
  Find<QLineEdit>("EditCmdFR")->setText(QStringLiteral("edited engine %ImgF%"));
  bool exited = false;
  bool visibleAfterExit = false;
  RunSampling("ButtonStart", [&](int sample) {
    if (sample == 3) {
      Find<QPushButton>("ButtonExit")->click();
      exited = true;
      visibleAfterExit = form_.window().isVisible();
    }
  });
  ASSERT_TRUE(exited);
  // The run saw the request at its next check and ended; the window stayed
  // until then and closed afterwards.
  EXPECT_TRUE(form_.window().Controller().CurrentRun().stopRequested);
  EXPECT_TRUE(visibleAfterExit);
  EXPECT_FALSE(after_.running);
  EXPECT_FALSE(after_.visible);

  form_.Destroy();
  const std::string saved = ReadFile(form_.programFolder() + "ops.txt");
  EXPECT_NE(saved.find("EditCmdFR.Text=edited engine %ImgF%\r\n"), std::string::npos) << saved;
}

TEST_F(WindowRun, ClosingFromTheFrameLetsTheRunGoOnUntilItEnds) {
  const int closeAt = 3;
  const int stopAt = 8;
  RunSampling("ButtonStart", [&](int sample) {
    if (sample == closeAt) form_.window().windowHandle()->close();
    if (sample == stopAt) Find<QPushButton>("ButtonStop")->click();
  });
  ASSERT_GE(samples_.size(), static_cast<std::size_t>(stopAt));
  // Between the close and STOP the run went on with the window open.
  for (int i = closeAt; i < stopAt; ++i) {
    EXPECT_TRUE(samples_[i].running);
    EXPECT_TRUE(samples_[i].visible);
  }
  EXPECT_FALSE(after_.running);
  EXPECT_FALSE(after_.visible);
  form_.Destroy();
  EXPECT_TRUE(Exists(form_.programFolder() + "ops.txt"));
}

TEST_F(WindowRun, ClosingWhenIdleClosesAtOnce) {
  form_.window().windowHandle()->close();
  QApplication::processEvents();
  EXPECT_FALSE(form_.window().isVisible());
}

}  // namespace
}  // namespace vornel::test
