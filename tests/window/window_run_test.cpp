// Runs started from the window, with the real run modes on an empty hot
// folder (every pass lists it and finds nothing): the start buttons and
// tabs while a run is active, STOP, Exit and closing the window during a
// run, and closing when idle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/window/window_driver.h"

namespace vornel::test {
namespace {

// What the window looked like at one moment of a run.
struct Sample {
  bool running;
  bool startOneEnabled;
  bool startEnabled;
  bool stopEnabled;
  bool open;
  std::string mainSheet;
  std::string docSheet;
};

class WindowRun : public testing::Test {
 protected:
  void SetUp() override {
    window_.Open();
    window_.Type("EditDirImg", hot_.path());
    window_.Pump();
  }

  // A closed window has no controls left to read.
  Sample Take() {
    Sample sample{window_.Controller().CurrentRun().running, false, false, false, window_.IsOpen(), "", ""};
    if (!sample.open) return sample;
    sample.startOneEnabled = window_.Enabled("ButtonStartOne");
    sample.startEnabled = window_.Enabled("ButtonStart");
    sample.stopEnabled = window_.Enabled("ButtonStop");
    sample.mainSheet = window_.FrontSheet("PageControlMain");
    sample.docSheet = window_.FrontSheet("PageControlDoc");
    return sample;
  }

  // Samples the window every 20 ms while the run started by startButton
  // dispatches events, and does what the test asks at the given sample.
  void RunSampling(const char* startButton, const std::function<void(int)>& atSample) {
    // A run that should have ended by itself cannot hang the test.
    bool stoppedByTheTest = false;
    Every watchdog(20000, [&] {
      stoppedByTheTest = true;
      window_.Controller().CurrentRun().stopRequested = true;
    });
    Every sampler(20, [&] {
      if (!window_.Controller().CurrentRun().running) return;
      samples_.push_back(Take());
      atSample(static_cast<int>(samples_.size()));
    });
    window_.Click(startButton);
    window_.WaitForRunEnd();
    after_ = Take();
    EXPECT_FALSE(stoppedByTheTest) << "the run did not end by itself";
  }

  TempDir hot_;
  WindowDriver window_;
  std::vector<Sample> samples_;
  Sample after_{};
};

TEST_F(WindowRun, SingleRunShowsTheLastDocumentAndGivesTheStartButtonsBack) {
  window_.ShowSheet("TabSheetTxt");
  window_.Click("ButtonStop");  // idle: only sets the request, and says so
  EXPECT_TRUE(window_.Controller().CurrentRun().stopRequested);
  EXPECT_FALSE(window_.Controller().CurrentRun().running);
  // Below the first start's line that names the engine.
  const std::string firstStart = OwnEngineFirstStartLine(ProgramFolder());
  const std::vector<std::string> idleStop = {firstStart, "STOP: прогон не идёт, останавливать нечего"};
  EXPECT_EQ(window_.Controller().CurrentRun().log, idleStop);
  EXPECT_EQ(window_.Text("MLog"), idleStop[0] + "\n" + idleStop[1]);

  RunSampling("ButtonStartOne", [](int) {});
  for (const Sample& sample : samples_) {
    EXPECT_FALSE(sample.startOneEnabled);
    EXPECT_FALSE(sample.startEnabled);
  }
  EXPECT_FALSE(window_.Controller().CurrentRun().stopRequested) << "a start clears an earlier STOP";
  EXPECT_FALSE(after_.running);
  EXPECT_TRUE(after_.startOneEnabled);
  EXPECT_TRUE(after_.startEnabled);
  EXPECT_EQ(after_.mainSheet, "TabSheetWebB");
  EXPECT_EQ(after_.docSheet, "TabSheetHtm");
  // The run over an empty folder added nothing.
  EXPECT_EQ(window_.Controller().CurrentRun().log, idleStop);
}

TEST_F(WindowRun, LoopRunsWithTheStartButtonsDisabledAndTheLastDocumentShownUntilStop) {
  window_.ShowSheet("TabSheetTxt");
  RunSampling("ButtonStart", [&](int sample) {
    // Settings edited during the run are there for the next read.
    if (sample == 2) window_.Type("SpinEditMaxWait", "33");
    if (sample == 5) window_.Click("ButtonStop");
  });
  ASSERT_GE(samples_.size(), 5u);
  for (const Sample& sample : samples_) {
    EXPECT_TRUE(sample.running);
    EXPECT_FALSE(sample.startOneEnabled);
    EXPECT_FALSE(sample.startEnabled);
    EXPECT_TRUE(sample.stopEnabled);
    EXPECT_EQ(sample.mainSheet, "TabSheetWebB") << "the last document";
    EXPECT_EQ(sample.docSheet, "TabSheetHtm") << "its \"Htm\" view";
  }
  EXPECT_EQ(window_.Controller().CurrentSettings().limitSeconds, 33);
  EXPECT_EQ(window_.Controller().CurrentRun().log,
            (std::vector<std::string>{OwnEngineFirstStartLine(ProgramFolder()),
                                      "STOP: прогон остановится, как только закончится работа с текущим файлом"}));
  EXPECT_FALSE(after_.running);
  EXPECT_TRUE(after_.startOneEnabled);
  EXPECT_TRUE(after_.startEnabled);
  EXPECT_TRUE(after_.open);
  // The sheet on the screen is the one the tab control shows.
  EXPECT_TRUE(window_.Visible("TabSheetWebB"));
  EXPECT_FALSE(window_.Visible("TabSheetControl"));
}

TEST_F(WindowRun, ExitDuringARunEndsItThenClosesTheWindowAndSavesTheSettings) {
  window_.Type("EditCmdFR", "edited engine %ImgF%");
  bool exited = false;
  bool openAfterExit = false;
  RunSampling("ButtonStart", [&](int sample) {
    if (sample == 3) {
      window_.Click("ButtonExit");
      exited = true;
      openAfterExit = window_.IsOpen();
    }
  });
  ASSERT_TRUE(exited);
  // The run saw the request at its next check and ended; the window stayed
  // until then and closed afterwards.
  EXPECT_TRUE(window_.Controller().CurrentRun().stopRequested);
  EXPECT_TRUE(openAfterExit);
  EXPECT_FALSE(after_.running);
  EXPECT_FALSE(after_.open);

  window_.Destroy();
  const std::string saved = ReadFile(window_.programFolder() + "ops.txt");
  EXPECT_NE(saved.find("EditCmdFR.Text=edited engine %ImgF%\r\n"), std::string::npos) << saved;
}

TEST_F(WindowRun, ClosingFromTheFrameLetsTheRunGoOnUntilItEnds) {
  const int closeAt = 3;
  const int stopAt = 10;
  RunSampling("ButtonStart", [&](int sample) {
    if (sample == closeAt) window_.CloseFromFrame();
    if (sample == stopAt) window_.Click("ButtonStop");
  });
  ASSERT_GE(samples_.size(), static_cast<std::size_t>(stopAt));
  // Between the close and STOP the run went on with the window open.
  for (int i = closeAt; i < stopAt; ++i) {
    EXPECT_TRUE(samples_[i].running) << i;
    EXPECT_TRUE(samples_[i].open) << i;
  }
  EXPECT_FALSE(after_.running);
  EXPECT_FALSE(after_.open);
  window_.Destroy();
  EXPECT_TRUE(Exists(window_.programFolder() + "ops.txt"));
}

TEST_F(WindowRun, ClosingWhenIdleClosesAtOnce) {
  window_.CloseFromFrame();
  EXPECT_FALSE(window_.IsOpen());
}

}  // namespace
}  // namespace vornel::test
