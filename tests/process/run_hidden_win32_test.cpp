// RunHidden and the process layer under Windows with real processes started
// through CreateProcessA and the real cmd.exe: results, the log line, exit
// code 4 for what is terminated at the limit (the whole job: the batch and
// what it started), a stop that leaves the process running, and the
// other-account start bound late from advapi32.
#include "process/hidden_run.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "pipeline/headless_front_end.h"
#include "platform/logon.h"
#include "platform/process.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

std::string Sleeper() { return "\"" + BuildBinDir() + "\\vornel-test-sleeper.exe\""; }

// The ids the sleepers wrote, once count of them are there.
std::vector<int> PidsIn(const std::string& path, std::size_t count) {
  std::vector<int> pids;
  for (int attempt = 0; attempt < 500 && pids.size() < count; ++attempt) {
    pids.clear();
    std::istringstream text(ReadFile(path));
    for (int pid = 0; text >> pid;) pids.push_back(pid);
    if (pids.size() < count) Sleep(20);
  }
  return pids;
}

// The ids of the running processes started from a program of that file name.
std::vector<DWORD> ProcessesNamed(const std::string& fileName) {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (_stricmp(entry.szExeFile, fileName.c_str()) == 0) found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

// The exit code of a process once it has ended, within a generous time.
std::optional<DWORD> ExitCodeOnceEnded(int pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::optional<DWORD> code;
  DWORD value = 0;
  if (WaitForSingleObject(process, 20000) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &value))
    code = value;
  CloseHandle(process);
  return code;
}

TEST(RunHiddenWindows, ResultLogAndExitCodeOfCommandsThatEndOrCannotStart) {
  struct Case {
    std::string command;
    bool result;
    std::optional<int> exitStatus;
  };
  const std::vector<Case> cases = {
      {"cmd.exe /c exit 0", true, 0},
      {"cmd.exe /c exit 3", true, 3},
      {Sleeper() + " 0 \"\" 7", true, 7},
      // CreateProcessA finds no such program: nothing starts.
      {"no-such-command-for-vornel", false, std::nullopt},
      {"   ", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HeadlessFrontEnd frontEnd;
    const HiddenRunOutcome outcome = RunHidden(c.command, 60, frontEnd, frontEnd);
    EXPECT_EQ(outcome.Succeeded(), c.result);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  }
}

// The batch runs through the real cmd.exe and starts a second program that
// it does not wait for; at the limit the job ends both with exit code 4.
TEST(RunHiddenWindows, AtTheLimitTheBatchAndWhatItStartedEndWithExitCode4) {
  TempDir dir;
  const std::string pids = dir / "pids.txt";
  const std::string batch = dir / "busy.bat";
  ASSERT_TRUE(SaveTextOemRetry("@start \"\" /b " + Sleeper() + " 60000 \"" + pids + "\"\r\n@" +
                                   Sleeper() + " 61000 \"" + pids + "\"",
                               batch));
  HeadlessFrontEnd frontEnd;
  // Both sleepers are held open while they run, so that their exit codes
  // can be read after they have been ended.
  std::vector<HANDLE> sleepers;
  frontEnd.onDispatch = [&] {
    if (!sleepers.empty()) return;
    std::istringstream text(ReadFile(pids));
    std::vector<int> written;
    for (int pid = 0; text >> pid;) written.push_back(pid);
    if (written.size() < 2) return;
    for (const int pid : written)
      sleepers.push_back(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  };
  const std::string command = "\"" + batch + "\"";
  const HiddenRunOutcome outcome = RunHidden(command, 6, frontEnd, frontEnd);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(frontEnd.CurrentRun().log, std::vector<std::string>{"Terminate Process " + command});
  EXPECT_EQ(outcome.exitStatus, 4);
  ASSERT_EQ(sleepers.size(), 2u);
  for (HANDLE sleeper : sleepers) {
    ASSERT_NE(sleeper, nullptr);
    EXPECT_EQ(WaitForSingleObject(sleeper, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(sleeper, &code));
    EXPECT_EQ(code, 4u);
    CloseHandle(sleeper);
  }
  EXPECT_EQ(KillProcessSession(outcome.sessionId), 0);
}

TEST(RunHiddenWindows, TerminateProcessByIdGivesExitCode4) {
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start(Sleeper() + " 60000", error)) << error;
  EXPECT_EQ(child.WaitFor(100), WaitResult::TimedOut);
  EXPECT_TRUE(KillProcessById(child.Pid()));
  EXPECT_EQ(child.WaitFor(20000), WaitResult::Ended);
  EXPECT_EQ(child.ExitStatus(), 4);
  EXPECT_FALSE(KillProcessById(0));
}

TEST(RunHiddenWindows, StopLeavesTheProcessRunningUntilItsSessionIsKilled) {
  TempDir dir;
  const std::string pids = dir / "pids.txt";
  HeadlessFrontEnd frontEnd;
  frontEnd.onDispatch = [&] { frontEnd.CurrentRun().stopRequested = true; };
  const HiddenRunOutcome outcome = RunHidden(Sleeper() + " 60000 \"" + pids + "\"", 60, frontEnd, frontEnd);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_FALSE(outcome.exitStatus);
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  const std::vector<int> started = PidsIn(pids, 1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], outcome.sessionId);
  EXPECT_EQ(KillProcessSession(outcome.sessionId), 1);
  EXPECT_EQ(ExitCodeOnceEnded(started[0]), 4u);
}

// Wine has the entry point but only as a stub that fails; on Windows a
// wrong password fails the same way. Either way: false, nothing logged,
// nothing started.
TEST(RunHiddenWindows, OtherAccountIsBoundLateAndAFailedStartReturnsFalseWithoutLog) {
  EXPECT_TRUE(CanStartAsOtherUser());
  TempDir dir;
  // A sleeper of a name only this test uses, that would live long: one
  // started by mistake is still in the process list when the call returns.
  const std::string sleeper = "vornel-never-started.exe";
  std::filesystem::copy_file(BuildBinDir() + "\\vornel-test-sleeper.exe", dir / sleeper);
  const std::string command = "\"" + (dir / sleeper) + "\" 60000";
  HeadlessFrontEnd frontEnd;
  frontEnd.CurrentSettings().otherAccountUser = "vornel-no-such-user";
  frontEnd.CurrentSettings().otherAccountPassword = "wrong";
  const HiddenRunOutcome outcome = RunHidden(command, 10, frontEnd, frontEnd);
  EXPECT_EQ(outcome.end, HiddenRunEnd::CouldNotStart);
  // The system's reason, or none when it gave none: never the text of
  // success that an error code of 0 has.
  EXPECT_EQ(outcome.startError.find("успешно"), std::string::npos) << outcome.startError;
  EXPECT_EQ(outcome.sessionId, 0);
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  const std::vector<DWORD> started = ProcessesNamed(sleeper);
  EXPECT_TRUE(started.empty());
  for (DWORD pid : started) {
    HANDLE stray = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (stray != nullptr) TerminateProcess(stray, 1);
    if (stray != nullptr) CloseHandle(stray);
  }

  // A command line beyond 512 UTF-16 units goes as empty: nothing starts.
  frontEnd.CurrentSettings().otherAccountUser = "user";
  frontEnd.CurrentSettings().otherAccountPassword = "secret";
  EXPECT_EQ(RunHidden(std::string(600, 'x'), 10, frontEnd, frontEnd).end, HiddenRunEnd::CouldNotStart);
}

}  // namespace
}  // namespace vornel::test
