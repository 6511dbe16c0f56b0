// A test program's helper for Windows.
#include "engine/test_engine_process.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/locked_file.h"
#include "platform/wide_win32.h"

namespace vornel::test_engine {

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; words && i < count; ++i) arguments.push_back(Utf8(words[i]));
  if (words) LocalFree(words);
  return arguments;
}

namespace {

// The engine runs itself again as "OPTION MS PAGE".
bool RunSelfLater(const wchar_t* option, const std::string& page, long delayMs, bool detached) {
  wchar_t self[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + option + L" " +
                             std::to_wstring(delayMs) + L" \"" + Wide(page) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // A detached opener leaves the engine's job, as the shell's would.
  const DWORD flags = detached ? CREATE_BREAKAWAY_FROM_JOB | DETACHED_PROCESS : 0;
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &started) &&
      !(detached && CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                   DETACHED_PROCESS, nullptr, nullptr, &startup, &started)))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

}  // namespace

bool OpenLater(const std::string& page, long delayMs, bool detached) {
  return RunSelfLater(L"--open-after", page, delayMs, detached);
}

bool WriteAndOpenLater(const std::string& page, const std::string& html, long delayMs) {
  // The later process writes the page from what is kept beside it now.
  return WriteWholeFile(page + ".later", html) && RunSelfLater(L"--write-after", page, delayMs, true);
}

// A process that outlives its limit is ended with its whole job here, the
// engine with it: plain waiting is enough.
void HangWhileParentLives(long ms) { Sleep(static_cast<DWORD>(ms)); }

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace vornel::test_engine
