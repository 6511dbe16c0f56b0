#pragma once
// Looking at real processes from the tests: whether a process id is still
// there (running or as a zombie), and bounded waits for files and processes.

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace vornel::test {

// The state letter of /proc/<pid>/stat ('R', 'S', 'Z', ...), or 0 when there
// is no such process.
inline char ProcessStateOf(int pid) {
  std::string stat;
  try {
    stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  } catch (const std::exception&) {
    // Reaped between the open and the read: the kernel answers ESRCH.
    return 0;
  }
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

// Polls condition every 10 ms for up to timeoutMs of real time.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The process id a command wrote into a file ("echo $$ > file"); 0 when the
// file does not show up with a number in time.
inline int PidFromFile(const std::string& path) {
  int pid = 0;
  WaitUntil([&] {
    const std::string text = ReadFile(path);
    if (text.empty() || text.back() != '\n') return false;
    pid = std::stoi(text);
    return true;
  });
  return pid;
}

// The command line "record my id, then become cmd", so that the recorded id
// is the process that runs cmd.
inline std::string RecordPidThen(const std::string& pidFile, const std::string& command) {
  return "echo $$ > '" + pidFile + "'; exec " + command;
}

}  // namespace vornel::test
