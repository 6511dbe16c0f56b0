// A test program's helper for Windows.
#include "engine/test_engine_process.h"

#include <windows.h>

namespace vornel::test_engine {

bool OpenLater(const std::string& page, long delayMs, bool detached) {
  // The engine runs itself again as "--open-after MS PAGE".
  char self[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::string commandLine = "\"" + std::string(self) + "\" --open-after " + std::to_string(delayMs) +
                            " \"" + page + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // A detached opener leaves the engine's job, as the shell's would.
  const DWORD flags = detached ? CREATE_BREAKAWAY_FROM_JOB | DETACHED_PROCESS : 0;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &started) &&
      !(detached && CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                   DETACHED_PROCESS, nullptr, nullptr, &startup, &started)))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// A process that outlives its limit is ended with its whole job here, the
// engine with it: plain waiting is enough.
void HangWhileParentLives(long ms) { Sleep(static_cast<DWORD>(ms)); }

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace vornel::test_engine
