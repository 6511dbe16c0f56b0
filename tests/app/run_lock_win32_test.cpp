// The run lock between processes under Windows: a second copy learns the
// holder's process id, and a holder that is killed leaves no lock behind.
#include "platform/run_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/wide_win32.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::TempDir;

// Another process that takes the run lock and holds it until it is killed.
class RunLockHolder {
 public:
  explicit RunLockHolder(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    std::wstring commandLine =
        Wide("\"" + test::BuildBinDir() + "\\vornel-test-lock-holder.exe\" \"" + path + "\" run 60000");
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process_);
    CloseHandle(writeEnd);
    char answer = 0;
    DWORD got = 0;
    held_ = started && ReadFile(readEnd, &answer, 1, &got, nullptr) && got == 1 && answer == '1';
    CloseHandle(readEnd);
  }
  ~RunLockHolder() { Kill(); }
  RunLockHolder(const RunLockHolder&) = delete;
  RunLockHolder& operator=(const RunLockHolder&) = delete;

  bool Held() const { return held_; }
  int Pid() const { return static_cast<int>(process_.dwProcessId); }
  // Ends it as a crash would: no destructor runs, nothing is closed by it.
  void Kill() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, 30000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
  }

 private:
  PROCESS_INFORMATION process_{};
  bool held_ = false;
};

TEST(RunLockWindows, AnotherProcessSeesTheHolderAndAKilledHolderLeavesNoLock) {
  TempDir dir;
  const std::string path = dir / "Vornel.lock";
  RunLockHolder holder(path);
  ASSERT_TRUE(holder.Held());

  RunLock mine;
  int holderPid = 0;
  std::string error;
  EXPECT_EQ(mine.Take(path, holderPid, error), RunLock::Result::HeldElsewhere) << error;
  EXPECT_EQ(holderPid, holder.Pid());
  EXPECT_FALSE(mine.Held());

  holder.Kill();
  ASSERT_EQ(mine.Take(path, holderPid, error), RunLock::Result::Taken) << error;
  EXPECT_TRUE(mine.Held());
  EXPECT_EQ(test::ReadFile(path), std::to_string(GetCurrentProcessId()) + "\r\n");

  // A second lock of this process is refused like another process's and
  // still reads our id.
  RunLock second;
  EXPECT_EQ(second.Take(path, holderPid, error), RunLock::Result::HeldElsewhere);
  EXPECT_EQ(holderPid, static_cast<int>(GetCurrentProcessId()));
}

TEST(RunLockWindows, AFolderThatCannotHoldTheFileFails) {
  TempDir dir;
  RunLock lock;
  int holderPid = 0;
  std::string error;
  EXPECT_EQ(lock.Take(dir / "missing\\Vornel.lock", holderPid, error), RunLock::Result::Failed);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vornel
