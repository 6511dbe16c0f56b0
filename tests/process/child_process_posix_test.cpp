// ChildProcess and KillProcessById with real processes: how the child is set
// up (session, descriptors, environment, folder), waiting, killing, reaping.

#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/fs.h"
#include "tests/process/process_test_support.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

// Fields of /proc/<pid>/stat after the command name, from the state on.
std::vector<std::string> StatFields(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name sits in parentheses and may itself hold spaces or a ')', so the last ')' is
  // searched and ') ' skipped; fields[0] is then the state, fields[3] the session id and fields[4]
  // the terminal number.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

TEST(ChildProcessTest, ChildRunsInItsOwnSessionWithOnlyDevNullOpen) {
  // A descriptor of ours that is not closed on exec must still not reach it.
  const int leaky = open("/dev/zero", O_RDONLY);
  ASSERT_GE(leaky, 0);
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start("exec sleep 30", error)) << error;
  const int pid = child.Pid();

  const auto fields = StatFields(pid);
  ASSERT_GE(fields.size(), 5u);
  // A session id equal to the child's own id means it leads a new session.
  EXPECT_EQ(fields[3], std::to_string(pid)) << "session leader";
  EXPECT_EQ(fields[4], "0") << "no controlling terminal";

  // Errors go into ignored, so a process that is gone gives an empty or partial map instead of
  // throwing.
  auto descriptorsOf = [pid] {
    std::map<std::string, std::string> found;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
      found[entry.path().filename().string()] =
          std::filesystem::read_symlink(entry.path(), ignored).string();
    return found;
  };
  const std::map<std::string, std::string> expected = {
      {"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
  // While sleep is being loaded the loader holds its libraries open for a
  // moment; a descriptor handed down by us would stay.
  std::map<std::string, std::string> descriptors;
  // The assignment inside the condition keeps the last snapshot, so after a 2000 ms timeout the
  // check below prints what was actually open.
  WaitUntil([&] { return (descriptors = descriptorsOf()) == expected; }, 2000);
  EXPECT_EQ(descriptors, expected);
  // Closed only now, so the descriptor stayed open through the whole start of the child.
  close(leaky);

  EXPECT_TRUE(KillProcessById(pid));
  EXPECT_EQ(child.WaitFor(2000), WaitResult::Ended);
  // 0 means the id is gone entirely, so WaitFor reaped the child and no zombie is left.
  EXPECT_EQ(ProcessStateOf(pid), 0);
}

TEST(ChildProcessTest, ChildInheritsDirectoryAndEnvironmentWithProgramFolderFirstInPath) {
  TempDir dir;
  setenv("VORNEL_PROBE", "probe value", 1);
  // With no PATH set, the expected value is the folder followed by a lone colon.
  const std::string ourPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start("printf %s \"$PATH\" > '" + (dir / "path") + "'; pwd > '" + (dir / "pwd") +
                              "'; printf %s \"$VORNEL_PROBE\" > '" + (dir / "probe") + "'",
                          error))
      << error;
  ASSERT_EQ(child.WaitFor(5000), WaitResult::Ended);
  unsetenv("VORNEL_PROBE");

  std::string folder = ProgramFolder();
  // The folder's last character is dropped before comparing, since the PATH entry is expected
  // without it.
  folder.pop_back();
  EXPECT_EQ(ReadFile(dir / "path"), folder + ":" + ourPath);
  // printf %s writes no newline but pwd does, hence the one appended here.
  EXPECT_EQ(ReadFile(dir / "pwd"), CurrentDirectory() + "\n");
  EXPECT_EQ(ReadFile(dir / "probe"), "probe value");
}

TEST(ChildProcessTest, WaitingReportsEndTimeoutAndFailure) {
  ChildProcess never;
  // An object that was never started cannot be waited for, even with a zero timeout.
  EXPECT_EQ(never.WaitFor(0), WaitResult::Failed);
  std::string error;
  EXPECT_FALSE(never.Start("", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(never.Pid(), 0);

  ChildProcess sleeper;
  ASSERT_TRUE(sleeper.Start("exec sleep 30", error)) << error;
  // A zero timeout only polls, and the sleeper is still running.
  EXPECT_EQ(sleeper.WaitFor(0), WaitResult::TimedOut);
  EXPECT_EQ(sleeper.WaitFor(50), WaitResult::TimedOut);
  EXPECT_NE(ProcessStateOf(sleeper.Pid()), 0);
  EXPECT_FALSE(sleeper.Start("true", error)) << "one process per object";
  EXPECT_TRUE(KillProcessById(sleeper.Pid()));
  EXPECT_EQ(sleeper.WaitFor(2000), WaitResult::Ended);
  // Ended stays ended, and the id is free again.
  EXPECT_EQ(sleeper.WaitFor(0), WaitResult::Ended);
  EXPECT_EQ(ProcessStateOf(sleeper.Pid()), 0);
  // After the reap the id names no process, so there is nothing to kill.
  EXPECT_FALSE(KillProcessById(sleeper.Pid()));
}

TEST(ChildProcessTest, RunningChildIsReapedAfterItsObjectIsGone) {
  TempDir dir;
  int pid = 0;
  {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start("exec sleep 0.3", error)) << error;
    pid = child.Pid();
  }
  // Right after the object is destroyed the child is still there, so destruction does not kill it.
  EXPECT_NE(ProcessStateOf(pid), 0);
  // The child ends after 0.3 s and must then vanish rather than stay a zombie, within the default
  // 5000 ms wait.
  EXPECT_TRUE(WaitUntil([&] { return ProcessStateOf(pid) == 0; }))
      << "pid " << pid << " in state " << ProcessStateOf(pid);
}

}  // namespace
}  // namespace vornel::test
