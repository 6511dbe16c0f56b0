#include "platform/program_start.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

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

}  // namespace

std::string FirstProgramArgument(int, char**) {
  // The first word is the program's own name.
  const std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
  return arguments.size() > 1 ? arguments[1] : std::string();
}

std::string SharedLibraryFileName(const std::string& name) { return name + ".dll"; }

void ShowStartError(const std::string& text) {
  std::fprintf(stderr, "Vornel: %s\n", text.c_str());
  MessageBoxA(nullptr, text.c_str(), "Vornel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void InstallStopRequestHandler(StopRequestHandler onStop) {
  stopHandler = onStop;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace vornel
