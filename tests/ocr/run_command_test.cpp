// Running a program with an argument vector, as the adapter runs Tesseract.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_command.h"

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

}  // namespace
}  // namespace vornel
