// A process that stands in for a busy engine in the process tests: writes
// its process id into a file (when one is named), sleeps, and exits with the
// given code.
//   vornel-test-sleeper MILLISECONDS [PID-FILE or "" [EXIT-CODE]]

#include <windows.h>

#include <string>
#include <vector>

#include "platform/program_start.h"
#include "platform/wide_win32.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = vornel::ProgramArguments(argc, argv);
  if (arguments.empty()) return 2;
  if (arguments.size() >= 2 && !arguments[1].empty()) {
    const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
    // Appended, so that several sleepers can share one file.
    HANDLE file = CreateFileW(vornel::WidePath(arguments[1]).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    CloseHandle(file);
  }
  Sleep(static_cast<DWORD>(std::stoul(arguments[0])));
  return arguments.size() >= 3 ? std::stoi(arguments[2]) : 0;
}
