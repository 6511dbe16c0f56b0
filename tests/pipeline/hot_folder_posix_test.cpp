// The pass and the run modes in-process, where the engine is never reached:
// waits, skipping rules, names that cannot go on a command line, and how a
// run starts and ends. Engine runs are covered end to end in
// pipeline_end_to_end_test.cpp, where each test has its own program folder.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/raised_error.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/hot_folder.h"
#include "pipeline/own_files.h"
#include "platform/descriptor_posix.h"
#include "platform/fs.h"
#include "platform/run_lock.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::ScopedCurrentDirectory;
using test::TempDir;
using test::WriteFile;

// Keeps every status line, not only the last.
class RecordingFrontEnd : public HeadlessFrontEnd {
 public:
  void SetStatus(const std::string& text) override {
    HeadlessFrontEnd::SetStatus(text);
    statuses.push_back(text);
  }
  void RunStarted() override {
    HeadlessFrontEnd::RunStarted();
    ++runsStarted;
  }
  void RunFinished() override {
    HeadlessFrontEnd::RunFinished();
    ++runsFinished;
  }
  std::vector<std::string> statuses;
  int runsStarted = 0;
  int runsFinished = 0;
};

class HotFolderTest : public ::testing::Test {
 protected:
  HotFolderTest() {
    std::filesystem::create_directories(hot);
    // Should the engine ever be reached, this shows it.
    frontEnd.CurrentSettings().engineCommand = "touch '" + temp / "engine-ran" + "' %ImgF%";
    frontEnd.CurrentSettings().hotFolder = hot;
    frontEnd.CurrentSettings().limitSeconds = 2;
    // Images are taken as soon as they are listed, unless a test says otherwise.
    frontEnd.CurrentSettings().imageSettleSeconds = 0;
  }
  std::vector<std::string>& Log() { return frontEnd.CurrentRun().log; }
  // The test's own look between two turns of the run.
  BetweenTurns Turns() {
    return [this] { frontEnd.DispatchEvents(); };
  }
  void Once() { RunOnce(frontEnd, workspace, engine, Turns()); }
  void Loop() { RunLoop(frontEnd, workspace, engine, Turns()); }

  test::ScopedFakeClock clock;
  TempDir temp;
  ScopedCurrentDirectory cwd{temp.path()};
  std::string hot = temp / "hot";
  RecordingFrontEnd frontEnd;
  // What the test's passes handled.
  RunMemory memory;
  const Workspace workspace = ProgramWorkspace();
  HiddenEngineRunner engine;
};

TEST_F(HotFolderTest, EmptyPassOnlyRemovesAStaleHandOff) {
  WriteFile(temp / "Flag.txt", "/tmp/old.htm\r\n");
  ScanHotFolder(frontEnd, memory, workspace, engine, hot, Turns());
  EXPECT_FALSE(Exists(temp / "Flag.txt"));
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(frontEnd.statuses.empty());
  EXPECT_EQ(memory.processedImages.Count(), 0u);
}

TEST_F(HotFolderTest, NameThatCannotBeOnACommandLineIsLoggedAndCountsAsHandled) {
  struct Case {
    std::string folder;  // as typed
    std::string name;
    std::string shown;   // the path as the log shows it
  };
  const std::vector<Case> cases = {
      {hot, "a\nb.jpg", hot + "/a\\x0Ab.jpg"},
      {hot, "tab\t.png", hot + "/tab\\x09.png"},
      {hot, "cr\r.tif", hot + "/cr\\x0D.tif"},
      // A folder typed with a trailing separator gives a doubled one.
      {hot + "/", "esc\x1b.bmp", hot + "//esc\\x1B.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Log().clear();
    frontEnd.statuses.clear();
    memory.processedImages.Clear();
    WriteFile(hot + "/" + c.name, "image");
    ScanHotFolder(frontEnd, memory, workspace, engine, c.folder, Turns());
    EXPECT_EQ(Log(), (std::vector<std::string>{"Ошибка , недопустимое имя файла " + c.shown,
                                               "обработан файл " + c.shown}));
    EXPECT_EQ(frontEnd.statuses, (std::vector<std::string>{"обработан файл " + c.shown}));
    // The real path is remembered, so the next pass of the run skips it.
    FileIdentity identity;
    ASSERT_TRUE(IdentityOf(hot + "/" + c.name, identity));
    EXPECT_TRUE(memory.processedImages.Contains(c.folder + "/" + c.name, identity));
    Log().clear();
    ScanHotFolder(frontEnd, memory, workspace, engine, c.folder, Turns());
    EXPECT_TRUE(Log().empty());
    std::filesystem::remove(hot + "/" + c.name);
  }
  EXPECT_FALSE(Exists(temp / "engine-ran"));
}

TEST_F(HotFolderTest, HandledOrVanishedImagesAreSkippedSilentlyAndCaseTwinsFollowTheFileSystem) {
  WriteFile(hot + "/a\x01.jpg", "image");
  WriteFile(hot + "/b.jpg", "image");
  WriteFile(hot + "/C\x01.tif", "image");
  WriteFile(hot + "/d\x01.png", "image");
  // Handled as the files there now (on Linux, no file is named c.TIF).
  for (const std::string name : {"c\x01.TIF", "d\x01.png"}) {
    FileIdentity identity;
    IdentityOf(hot + "/" + name, identity);
    memory.processedImages.Add(hot + "/" + name, identity);
  }
  // b.jpg goes away while a is being handled.
  frontEnd.onDispatch = [&] { std::filesystem::remove(hot + "/b.jpg"); };

  ScanHotFolder(frontEnd, memory, workspace, engine, hot, Turns());
  std::vector<std::string> expected = {"Ошибка , недопустимое имя файла " + hot + "/a\\x01.jpg",
                                       "обработан файл " + hot + "/a\\x01.jpg"};
  // Where names differ in letter case, C.tif is not the handled c.TIF.
  if (!FileNamesIgnoreCase()) {
    expected.push_back("Ошибка , недопустимое имя файла " + hot + "/C\\x01.tif");
    expected.push_back("обработан файл " + hot + "/C\\x01.tif");
  }
  EXPECT_EQ(Log(), expected);
  EXPECT_FALSE(memory.processedImages.ContainsName(hot + "/b.jpg"));
  EXPECT_FALSE(Exists(temp / "engine-ran"));
}

TEST_F(HotFolderTest, StopEndsThePassAfterTheCurrentImage) {
  WriteFile(hot + "/a\x01.jpg", "image");
  WriteFile(hot + "/b\x01.jpg", "image");
  // STOP pressed while the first image is handled: no other image starts.
  frontEnd.onDispatch = [&] {
    if (!Log().empty()) RequestStop(frontEnd);
  };
  ScanHotFolder(frontEnd, memory, workspace, engine, hot, Turns());
  EXPECT_EQ(Log(), (std::vector<std::string>{"Ошибка , недопустимое имя файла " + hot + "/a\\x01.jpg",
                                             "обработан файл " + hot + "/a\\x01.jpg"}));
  // A pass does not clear the stop itself.
  EXPECT_TRUE(frontEnd.CurrentRun().stopRequested);
}

TEST_F(HotFolderTest, RunOnceStartsAfreshAndGivesTheButtonsBack) {
  WriteFile(hot + "/a\x01.jpg", "image");
  WriteFile(temp / "Flag.txt", "stale\r\n");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    Log().clear();
    // A stop left over from the last run does not stop this one.
    frontEnd.CurrentRun().stopRequested = true;
    bool runningDuringPass = false;
    frontEnd.onDispatch = [&] { runningDuringPass = frontEnd.CurrentRun().running; };
    Once();
    EXPECT_TRUE(runningDuringPass);
    EXPECT_FALSE(frontEnd.CurrentRun().running);
    EXPECT_EQ(frontEnd.runsStarted, run);
    EXPECT_EQ(frontEnd.runsFinished, run);
    // Each run handles the image again.
    EXPECT_EQ(Log().size(), 2u);
  }
  EXPECT_FALSE(Exists(temp / "Flag.txt"));
}

TEST_F(HotFolderTest, RunLoopPollsUntilStopEvenWithoutAFolder) {
  struct Case {
    std::string name;
    std::string folder;
    std::size_t logLines;
  };
  const std::vector<Case> cases = {
      {"missing folder", temp / "missing", 1},
      {"one bad name", hot, 2},
  };
  WriteFile(hot + "/a\x01.jpg", "image");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    frontEnd.CurrentSettings().hotFolder = c.folder;
    int dispatches = 0;
    frontEnd.onDispatch = [&] {
      if (++dispatches == 5) RequestStop(frontEnd);
    };
    const auto startTicks = clock.clock.now;
    Loop();
    EXPECT_FALSE(frontEnd.CurrentRun().running);
    // The image is handled once per run, however many passes there were.
    EXPECT_EQ(Log().size(), c.logLines);
    EXPECT_GE(clock.clock.now - startTicks, 300u);
  }
}

TEST_F(HotFolderTest, ErrorRaisedInsideAPassEndsTheRunWithTheButtonsBack) {
  WriteFile(hot + "/a\x01.jpg", "image");
  // A handler that runs during the pass raises, as a page the browser cannot
  // take or a folder that cannot be resolved would.
  frontEnd.onDispatch = [] { throw RaisedError("System Error.  Code: 2."); };
  for (const bool loop : {false, true}) {
    frontEnd.runsFinished = 0;
    EXPECT_THROW(loop ? Loop() : Once(), RaisedError);
    EXPECT_FALSE(frontEnd.CurrentRun().running);
    EXPECT_EQ(frontEnd.runsFinished, 1);
  }
}

// A run holds the program folder; while another holds it, no run starts and
// the error names the holder. A lock given up (as by a holder that ended)
// blocks nothing.
TEST_F(HotFolderTest, NoRunStartsWhileAnotherHoldsTheProgramFolder) {
  WriteFile(hot + "/a.jpg", "image");
  for (const bool loop : {false, true}) {
    {
      RunLock other;
      int holder = 0;
      std::string error;
      ASSERT_EQ(other.Take(OwnFilePath(kRunLockFileName), holder, error), RunLock::Result::Taken) << error;
      try {
        loop ? Loop() : Once();
        ADD_FAILURE() << "the run started";
      } catch (const RaisedError& refused) {
        EXPECT_NE(std::string(refused.what()).find(" уже работает другая копия (процесс " +
                                                    std::to_string(getpid()) + ")"),
                  std::string::npos)
            << refused.what();
      }
      EXPECT_EQ(frontEnd.runsStarted, 0);
      EXPECT_TRUE(Log().empty());
    }
    frontEnd.CurrentRun().stopRequested = false;
    Once();
    EXPECT_EQ(frontEnd.runsStarted, 1);
    frontEnd.runsStarted = 0;
    frontEnd.runsFinished = 0;
    Log().clear();
  }
}

TEST_F(HotFolderTest, ImagesFoundWithoutAKnownWriterAreTakenAfterTheSettleTime) {
  struct Case {
    int settleSeconds;
    bool loop;
  };
  for (const Case c : {Case{0, false}, Case{2, false}, Case{0, true}, Case{2, true}}) {
    SCOPED_TRACE(std::to_string(c.settleSeconds) + (c.loop ? " s, loop" : " s, once"));
    Log().clear();
    std::filesystem::remove_all(hot);
    std::filesystem::create_directories(hot);
    WriteFile(hot + "/a\x01.jpg", "image");
    WriteFile(hot + "/b\x01.png", "image");
    frontEnd.CurrentSettings().imageSettleSeconds = c.settleSeconds;
    const auto start = clock.clock.now;
    std::uint32_t handledAt = 0;
    frontEnd.onDispatch = [&] {
      if (handledAt == 0 && Log().size() == 4) handledAt = clock.clock.now;
      if (c.loop && clock.clock.now - start > 5000) RequestStop(frontEnd);
    };
    c.loop ? Loop() : Once();
    ASSERT_EQ(Log().size(), 4u);
    // Both in one pass, in order.
    EXPECT_EQ(Log()[1], "обработан файл " + hot + "/a\\x01.jpg");
    EXPECT_EQ(Log()[3], "обработан файл " + hot + "/b\\x01.png");
    if (c.settleSeconds == 0) {
      EXPECT_LE(handledAt - start, c.loop ? 100u : 0u);
    } else {
      EXPECT_GE(handledAt - start, 2000u);
      EXPECT_LE(handledAt - start, 2200u);
    }
  }
}

TEST_F(HotFolderTest, AnImageStillOpenForWritingWaitsForItsWritersClose) {
  // No settle time: what the system says about the writer decides alone.
  // The writer starts once the loop runs, as a scanner would.
  const std::string image = hot + "/slow\x01.jpg";
  std::optional<Descriptor> writer;
  int dispatches = 0;
  std::size_t logWhenClosed = 99;
  frontEnd.onDispatch = [&] {
    ++dispatches;
    if (dispatches == 1) {
      writer.emplace(open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    } else if (dispatches < 30) {
      ASSERT_EQ(write(writer->get(), "data", 4), 4);
    } else if (dispatches == 30) {
      logWhenClosed = Log().size();
      writer.reset();
    } else if (dispatches == 40) {
      RequestStop(frontEnd);
    }
  };
  Loop();
  EXPECT_EQ(logWhenClosed, 0u);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Ошибка , недопустимое имя файла " + hot + "/slow\\x01.jpg",
                                             "обработан файл " + hot + "/slow\\x01.jpg"}));
}

TEST_F(HotFolderTest, AMissingFolderIsLoggedOncePerRunAndWhenItComesOrGoes) {
  const std::string folder = temp / "later";
  frontEnd.CurrentSettings().hotFolder = folder;
  const std::string missing = "Ошибка , нет папки " + folder;
  const std::string appeared = "появилась папка " + folder;

  Once();
  EXPECT_EQ(Log(), std::vector<std::string>{missing});

  Log().clear();
  int dispatches = 0;
  frontEnd.onDispatch = [&] {
    ++dispatches;
    if (dispatches == 10) std::filesystem::create_directories(folder);
    if (dispatches == 20) std::filesystem::remove_all(folder);
    if (dispatches == 30) std::filesystem::create_directories(folder);
    if (dispatches == 40) RequestStop(frontEnd);
  };
  Loop();
  EXPECT_EQ(Log(), (std::vector<std::string>{missing, appeared, missing, appeared}));
}

}  // namespace
}  // namespace vornel
