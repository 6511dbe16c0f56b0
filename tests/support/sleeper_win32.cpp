// A process that stands in for a busy engine in the process tests: writes
// its process id into a file (when one is named), sleeps, and exits with the
// given code.
//   vornel-test-sleeper MILLISECONDS [PID-FILE or "" [EXIT-CODE]]

#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc >= 3 && argv[2][0] != '\0') {
    const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
    // Appended, so that several sleepers can share one file.
    HANDLE file = CreateFileA(argv[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    CloseHandle(file);
  }
  Sleep(static_cast<DWORD>(std::stoul(argv[1])));
  return argc >= 4 ? std::stoi(argv[3]) : 0;
}
