#include "platform/program_start.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/fs.h"
#include "platform/wide_win32.h"
#include "text/command_line.h"

namespace vornel {
namespace {

std::atomic<StopRequestHandler> stopHandler{nullptr};
std::atomic<int> stopRequests{0};

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      // A second request: the system's default, which ends the program.
      if (stopRequests.fetch_add(1) > 0) return FALSE;
      if (const StopRequestHandler handler = stopHandler.load()) handler();
      if (event == CTRL_CLOSE_EVENT) {
        // The system ends the program once this returns (after a few
        // seconds at most): the run gets that time to finish its image.
        Sleep(4500);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The command line after the program's own name and the blanks after it,
// without trailing blanks.
std::string AfterProgramName(const std::string& line) {
  std::size_t at = 0;
  if (!line.empty() && line.front() == '"') {
    at = line.find('"', 1);
    at = at == std::string::npos ? line.size() : at + 1;
  }
  while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ') ++at;
  while (at < line.size() && static_cast<unsigned char>(line[at]) <= ' ') ++at;
  std::size_t end = line.size();
  while (end > at && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return line.substr(at, end - at);
}

}  // namespace

std::string FirstProgramArgument(int, char**) {
  const std::string line = Utf8(GetCommandLineW());
  // The first word is the program's own name.
  const std::vector<std::string> arguments = SplitCommandLine(line);
  if (arguments.size() <= 1) return std::string();
  const std::string rest = AfterProgramName(line);
  if (arguments.size() == 2 || rest.empty() || rest.front() == '"') return arguments[1];
  // An unquoted "%1" split a path with blanks: the rest is the path, when it
  // names a file and the first argument does not. Otherwise the first
  // argument is the page and the others are extra ones, which are ignored.
  if (FileExists(rest) && !FileExists(arguments[1])) return rest;
  return arguments[1];
}

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!split) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(split[i]));
  LocalFree(split);
  return arguments;
}

std::string SharedLibraryFileName(const std::string& name) { return name + ".dll"; }

std::string ExecutableFileName(const std::string& name) { return name + ".exe"; }

void ShowStartError(const std::string& text) {
  WriteText(stderr, "Vornel: " + text + "\n");
  MessageBoxW(nullptr, Wide(text).c_str(), L"Vornel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void WriteText(std::FILE* stream, const std::string& utf8) {
  std::fflush(stream);
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(utf8);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

void InstallStopRequestHandler(StopRequestHandler onStop) {
  stopHandler = onStop;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace vornel
