// Running a program with an argument vector, as the adapter runs Tesseract.

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "platform/run_command.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

TEST(RunCommand, ArgumentsArriveUnchangedAndStreamsStaySeparate) {
  // Characters a shell would act on must reach the program as plain text.
  const std::vector<std::string> tricky = {"a b", "$HOME", "`id`", "x;y", "'q'", "\"d\"", "*", "%ImgF%", "Ёж"};
  std::vector<std::string> argv = {"printf", "[%s]"};
  argv.insert(argv.end(), tricky.begin(), tricky.end());
  CommandResult result;
  std::string error;
  ASSERT_TRUE(RunCommand(argv, 10000, result, error)) << error;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "[a b][$HOME][`id`][x;y]['q'][\"d\"][*][%ImgF%][Ёж]");
  EXPECT_EQ(result.errors, "");

  ASSERT_TRUE(RunCommand({"sh", "-c", "echo out; echo err >&2; exit 3"}, 10000, result, error)) << error;
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, "out\n");
  EXPECT_EQ(result.errors, "err\n");
  EXPECT_FALSE(result.timedOut);

  // Extra environment entries are added or put over ours.
  ASSERT_TRUE(RunCommand({"sh", "-c", "printf '%s|%s|%s' \"$VORNEL_RUN_TEST\" \"$HOME\" \"${PATH:+set}\""}, 10000,
                         result, error, {"VORNEL_RUN_TEST=a b", "HOME=/elsewhere"}))
      << error;
  EXPECT_EQ(result.output, "a b|/elsewhere|set");
}

TEST(RunCommand, LargeOutputOnBothStreamsIsCollectedWhole) {
  // More than a pipe holds on each stream: reading only one would dead-lock.
  CommandResult result;
  std::string error;
  ASSERT_TRUE(RunCommand({"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' o; head -c 200000 /dev/zero | tr '\\0' e >&2"},
                         30000, result, error))
      << error;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.output, std::string(300000, 'o'));
  EXPECT_EQ(result.errors, std::string(200000, 'e'));
}

TEST(RunCommand, FailuresAreReportedAsSuch) {
  CommandResult result;
  std::string error;
  EXPECT_FALSE(RunCommand({"vornel-no-such-program-here"}, 1000, result, error));
  EXPECT_NE(error.find("vornel-no-such-program-here"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(RunCommand({}, 1000, result, error));
  EXPECT_FALSE(error.empty());

  // Ended by a signal: not an exit code of 0.
  ASSERT_TRUE(RunCommand({"sh", "-c", "kill -9 $$"}, 10000, result, error)) << error;
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_FALSE(result.timedOut);
}

TEST(RunCommand, LimitKillsAProgramThatRunsOn) {
  CommandResult result;
  std::string error;
  ASSERT_TRUE(RunCommand({"sleep", "60"}, 300, result, error)) << error;
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, -1);
}

TEST(RunCommand, GrandchildHoldingTheStreamsDoesNotHoldTheReturn) {
  // The program ends at once but leaves a child with its standard output; the
  // wait must end with the program, well inside the limit.
  CommandResult result;
  std::string error;
  ASSERT_TRUE(RunCommand({"sh", "-c", "sleep 20 & echo started"}, 5000, result, error)) << error;
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "started\n");
}

TEST(RunCommand, ChildGetsDefaultSignalsAndNoneOfOurDescriptors) {
  // Ignored signals would stay ignored across exec, and a descriptor that is
  // not closed on exec would reach the program: the launcher resets both.
  const int leaky = open("/dev/zero", O_RDONLY);
  ASSERT_GE(leaky, 0);
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  const auto oldHangUp = std::signal(SIGHUP, SIG_IGN);
  CommandResult result;
  std::string error;
  const bool ran = RunCommand({"sh", "-c", "grep SigIgn /proc/self/status; ls /proc/self/fd"}, 10000, result, error);
  std::signal(SIGPIPE, oldPipe);
  std::signal(SIGHUP, oldHangUp);
  close(leaky);
  ASSERT_TRUE(ran) << error;
  // ls sees its standard three and the folder it lists, nothing else.
  EXPECT_EQ(result.output, "SigIgn:\t0000000000000000\n0\n1\n2\n3\n");
}

TEST(RunCommand, OptionsSetTheFolderRemoveVariablesAndMergeTheStreams) {
  test::TempDir dir;
  test::ScopedEnv present("VORNEL_RUN_TEST_GONE", "here");
  CommandOptions options;
  options.limitMs = 10000;
  options.directory = dir.path();
  options.environment = {"VORNEL_RUN_TEST_GONE", "VORNEL_RUN_TEST_NEW=new"};
  options.errorsIntoOutput = true;
  CommandResult result;
  std::string error;
  ASSERT_TRUE(RunCommand({"sh", "-c", "pwd; echo \"${VORNEL_RUN_TEST_GONE-unset}\" >&2; echo $VORNEL_RUN_TEST_NEW"},
                         options, result, error))
      << error;
  EXPECT_EQ(result.output, dir.path() + "\nunset\nnew\n");
  EXPECT_EQ(result.errors, "");

  // A folder that cannot be entered is a failed start that names it.
  options.directory = dir / "missing";
  EXPECT_FALSE(RunCommand({"true"}, options, result, error));
  EXPECT_NE(error.find(dir / "missing"), std::string::npos) << error;

  // A name is looked up on the PATH the program gets.
  test::WriteFile(dir / "vornel-run-test-tool", "echo found\n");
  chmod((dir / "vornel-run-test-tool").c_str(), 0755);
  options.directory.clear();
  options.environment = {"PATH=" + dir.path()};
  ASSERT_TRUE(RunCommand({"vornel-run-test-tool"}, options, result, error)) << error;
  EXPECT_EQ(result.output, "found\n");
}

TEST(RunProgram, AProgramThatOutlivesItsLimitFailsTheTestInsteadOfHangingIt) {
  const auto start = std::chrono::steady_clock::now();
  int code = 0;
  EXPECT_NONFATAL_FAILURE(code = test::RunProgram({"sleep", "60"}, {}, {}, nullptr, 1),
                          "killed after its limit of 1 s: sleep 60");
  EXPECT_EQ(code, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace vornel
