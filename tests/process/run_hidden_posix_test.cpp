// RunHidden as the current user, with real child processes: what it returns,
// what it logs, which processes it kills, leaves running and reaps, and how
// often the front end gets its events while it waits.

#include "process/hidden_run.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <climits>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "pipeline/headless_front_end.h"
#include "platform/process.h"

#include "tests/process/process_test_support.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

using Steady = std::chrono::steady_clock;

TEST(RunHiddenTest, CommandThatEndsAtOnceReturnsTrueAfterOneWaitWithoutLog) {
  // The exit status is not looked at: a failing or missing command still ran.
  const char* commands[] = {"true", "exit 3", "kill -9 $$", "no-such-command-for-vornel",
                            "   true"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    HeadlessFrontEnd frontEnd;
    EXPECT_TRUE(RunHidden(command, 120, frontEnd, frontEnd).Succeeded());
    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
    EXPECT_EQ(frontEnd.dispatchCount, 0);
  }
}

// The result does not look at the exit status; the outcome reports it.
TEST(RunHiddenTest, OutcomeGivesTheExitStatusOfACommandThatEndedByItself) {
  struct Case {
    const char* command;
    std::optional<int> status;
  };
  const Case cases[] = {{"true", 0}, {"exit 3", 3}, {"no-such-command-for-vornel", 127}, {"kill -9 $$", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HeadlessFrontEnd frontEnd;
    const HiddenRunOutcome outcome = RunHidden(c.command, 120, frontEnd, frontEnd);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.exitStatus, c.status);
    EXPECT_GT(outcome.sessionId, 1);
  }
}

// At the limit the whole command goes: the shell, what it started, and what
// it started in a process group of its own.
TEST(RunHiddenTest, KillAtTheLimitTakesEverythingTheCommandStarted) {
  TempDir dir;
  const std::string pids = dir / "pids";
  // "set -m" puts the second sleeper in a process group of its own.
  const std::string command = "sleep 60 & echo $! >> '" + pids + "'; set -m; sleep 61 & echo $! >> '" +
                              pids + "'; wait";
  HeadlessFrontEnd frontEnd;
  const HiddenRunOutcome outcome = RunHidden(command, 1, frontEnd, frontEnd);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_FALSE(outcome.exitStatus);
  std::istringstream written(ReadFile(pids));
  std::vector<int> started;
  for (int pid = 0; written >> pid;) started.push_back(pid);
  ASSERT_EQ(started.size(), 2u);
  for (const int pid : started) {
    // Killed processes vanish once their parent (or init) has reaped them.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      gone = kill(pid, 0) != 0;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "process " << pid << " still runs";
    if (!gone) kill(pid, SIGKILL);
  }
  // Nothing is left of its session.
  EXPECT_EQ(KillProcessSession(outcome.sessionId), 0);
}

TEST(RunHiddenTest, CommandLineThatCannotStartReturnsFalseWithoutLog) {
  TempDir dir;
  const std::string marker = dir / "ran";
  const std::string commands[] = {"", " ", "\t ",
                                  // A zero byte would cut the command short.
                                  std::string("true\0", 5) + "touch '" + marker + "'"};
  for (const auto& command : commands) {
    SCOPED_TRACE(testing::PrintToString(command));
    HeadlessFrontEnd frontEnd;
    EXPECT_FALSE(RunHidden(command, 120, frontEnd, frontEnd).Succeeded());
    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  }
  EXPECT_FALSE(Exists(marker));
}

struct OverrunCase {
  const char* name;
  int limitSeconds;
  bool stopAlreadySet;
};

TEST(RunHiddenTest, ProcessThatOutlivesItsLimitIsKilledLoggedAndReaped) {
  const OverrunCase cases[] = {
      {"one second", 1, false},
      {"zero", 0, false},
      {"negative", -1, false},
      {"very negative", INT_MIN, false},
      // Seconds times 1000 wraps to a negative 32-bit limit.
      {"wraps negative", 2147484, false},
      // The stop flag ends the wait, but a passed limit still kills.
      {"zero with stop set", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string command = RecordPidThen(dir / "pid", "sleep 30");
    HeadlessFrontEnd frontEnd;
    frontEnd.CurrentRun().stopRequested = c.stopAlreadySet;

    EXPECT_FALSE(RunHidden(command, c.limitSeconds, frontEnd, frontEnd).Succeeded());

    EXPECT_EQ(frontEnd.CurrentRun().log, std::vector<std::string>{"Terminate Process " + command});
    const int pid = PidFromFile(dir / "pid");
    ASSERT_GT(pid, 0);
    // Gone at once: neither running nor left as a zombie.
    EXPECT_EQ(ProcessStateOf(pid), 0) << "pid " << pid;
  }
}

TEST(RunHiddenTest, ZeroOrNegativeLimitSparesAProcessThatEndsWithinTheFirstWait) {
  for (int limit : {0, -1}) {
    SCOPED_TRACE(limit);
    HeadlessFrontEnd frontEnd;
    EXPECT_TRUE(RunHidden("sleep 0.02", limit, frontEnd, frontEnd).Succeeded());
    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  }
}

TEST(RunHiddenTest, EventsAreDispatchedAtLeastEveryWaitSliceWhileWaiting) {
  HeadlessFrontEnd frontEnd;
  std::vector<Steady::time_point> moments{Steady::now()};
  frontEnd.onDispatch = [&] { moments.push_back(Steady::now()); };

  EXPECT_TRUE(RunHidden("sleep 1.2", 10, frontEnd, frontEnd).Succeeded());

  ASSERT_GE(moments.size(), 4u);
  for (std::size_t i = 1; i < moments.size(); ++i) {
    const auto gap =
        std::chrono::duration_cast<std::chrono::milliseconds>(moments[i] - moments[i - 1]);
    // 200 ms slices; the margin is for a busy machine, far below a second.
    EXPECT_LT(gap.count(), 500) << "between dispatch " << i - 1 << " and " << i;
  }
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
}

struct StopCase {
  const char* name;
  const char* command;
  bool killedByOthers;  // else it ends by itself later
};

TEST(RunHiddenTest, StopLeavesTheProcessRunningAndItIsReapedWhenItEnds) {
  const StopCase cases[] = {
      {"ends by itself", "sleep 1", false},
      {"killed by someone else", "sleep 30", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    HeadlessFrontEnd frontEnd;
    frontEnd.onDispatch = [&] { frontEnd.CurrentRun().stopRequested = true; };

    EXPECT_TRUE(RunHidden(RecordPidThen(dir / "pid", c.command), 120, frontEnd, frontEnd).Succeeded());

    // Returned after the wait that followed the STOP press.
    EXPECT_EQ(frontEnd.dispatchCount, 1);
    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
    const int pid = PidFromFile(dir / "pid");
    ASSERT_GT(pid, 0);
    const char state = ProcessStateOf(pid);
    EXPECT_NE(state, 0);
    EXPECT_NE(state, 'Z');
    if (c.killedByOthers) kill(pid, SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return ProcessStateOf(pid) == 0; }))
        << "pid " << pid << " still there in state " << ProcessStateOf(pid);
  }
}

TEST(RunHiddenTest, StopAlreadySetStillStartsTheProcessAndLeavesItRunning) {
  TempDir dir;
  HeadlessFrontEnd frontEnd;
  frontEnd.CurrentRun().stopRequested = true;

  EXPECT_TRUE(RunHidden(RecordPidThen(dir / "pid", "sleep 30"), 120, frontEnd, frontEnd).Succeeded());

  EXPECT_EQ(frontEnd.dispatchCount, 0);
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  const int pid = PidFromFile(dir / "pid");
  ASSERT_GT(pid, 0);
  EXPECT_NE(ProcessStateOf(pid), 0);
  kill(pid, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessStateOf(pid) == 0; }));
}

// A tick counter that moves only when the test moves it, and that lets the
// child go (by creating a file) the first time it reads a time past a mark:
// that read is the one that ends the wait loop at the limit.
class ReleasingClock : public Clock {
 public:
  ReleasingClock(std::uint32_t releaseAt, std::string releaseFile)
      : releaseAt_(releaseAt), releaseFile_(std::move(releaseFile)) {}
  std::uint32_t TickCount() override {
    if (now - start >= releaseAt_ && !released_) {
      WriteFile(releaseFile_, "go");
      released_ = true;
    }
    return now;
  }
  void Sleep(unsigned ms) override { now += ms; }
  void Beep() override {}

  std::uint32_t start = 5000;
  std::uint32_t now = 5000;

 private:
  std::uint32_t releaseAt_;
  std::string releaseFile_;
  bool released_ = false;
};

TEST(RunHiddenTest, LimitPassedButProcessEndsWithinTheFurtherWaitReturnsTrue) {
  TempDir dir;
  ReleasingClock clock(1500, dir / "go");
  SetClock(&clock);
  HeadlessFrontEnd frontEnd;
  frontEnd.onDispatch = [&] { clock.now += 1500; };
  const std::string command = "while [ ! -e '" + (dir / "go") + "' ]; do sleep 0.01; done";

  const bool result = RunHidden(command, 1, frontEnd, frontEnd).Succeeded();
  SetClock(nullptr);

  EXPECT_TRUE(result);
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  EXPECT_EQ(frontEnd.dispatchCount, 1);
}

TEST(RunHiddenTest, ElapsedTimeIsCountedAcrossTheTickCounterWrap) {
  for (std::uint32_t start : {1000u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    TempDir dir;
    ScopedFakeClock fake;
    fake.clock.now = start;
    HeadlessFrontEnd frontEnd;
    frontEnd.onDispatch = [&] { fake.clock.now += 300; };
    const std::string command = RecordPidThen(dir / "pid", "sleep 30");

    EXPECT_FALSE(RunHidden(command, 1, frontEnd, frontEnd).Succeeded());

    // 300 ms a slice: the limit of 1000 ms is reached after the fourth.
    EXPECT_EQ(frontEnd.dispatchCount, 4);
    EXPECT_EQ(frontEnd.CurrentRun().log, std::vector<std::string>{"Terminate Process " + command});
  }
}

}  // namespace
}  // namespace vornel::test
