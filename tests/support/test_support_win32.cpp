// The parts of the test helpers that start processes, change the
// environment and make temporary folders, for Windows.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/wide_win32.h"

namespace vornel::test {
namespace {

// Bounds each wait on a child: the lock holder's destructor waits this long before killing it, and
// RunProgram waits this long for a child it has just killed.
constexpr DWORD kChildLimitMs = 60000;

// Quotes one argument for the usual Windows command-line rule (backslashes
// before a double quote are doubled, the quote escaped).
std::string QuotedArgument(const std::string& argument) {
  // An argument with no space, tab or quote passes as it is; an empty one is still quoted, so it
  // survives as an argument of its own.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: for the characters
    // a\"b the loop writes a, then three backslashes and the quote, then b.
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled so that the closing quote is not escaped: `dir x\` becomes
  // `"dir x\\"`.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string CommandLineOf(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& argument : argv) {
    if (!line.empty()) line += ' ';
    line += QuotedArgument(argument);
  }
  return line;
}

// Our environment with "NAME=value" entries put over it and "NAME" entries
// taken out, as an environment block.
std::string EnvironmentBlock(const std::vector<std::string>& changes) {
  // The name runs up to the first '=' after the first character, so an entry that starts with '='
  // keeps it in its name, and a bare "NAME" yields the whole string; names are upper-cased because
  // Windows matches them without case.
  auto nameOf = [](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('=', 1));
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::vector<std::string> entries;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    // The block is a run of NUL-terminated entries closed by an empty one; each step skips one
    // entry and its terminator.
    for (const wchar_t* wide = strings; *wide; wide += std::char_traits<wchar_t>::length(wide) + 1) {
      const std::string entry = Utf8(wide);
      bool changed = false;
      // An entry is dropped when any change names the same variable, whether that change sets it
      // or removes it.
      for (const auto& change : changes) changed = changed || nameOf(change) == nameOf(entry);
      if (!changed) entries.push_back(entry);
    }
    FreeEnvironmentStringsW(strings);
  }
  // Only changes holding '=' are added back, so a bare "NAME" just removes the variable.
  for (const auto& change : changes)
    if (change.find('=') != std::string::npos) entries.push_back(change);
  std::string block;
  for (const auto& entry : entries) block += entry + '\0';
  // The second NUL closes the block after the last entry's own terminator.
  block += '\0';
  return block;
}

}  // namespace

TempDir::TempDir() {
  wchar_t wideBase[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, wideBase);
  // GetTempPathW returns the length without its terminator when the path fits, or the size it
  // needs, which exceeds MAX_PATH, when it does not.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  const std::string base = Utf8(std::wstring(wideBase, length));
  // The counter is shared by every TempDir in the process; with the process id and tick count it
  // varies each candidate name, and CreateDirectoryW fails on an existing folder, so a clash just
  // moves to the next attempt.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + "vornel-test-" +
                                  std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount()) + "-" + std::to_string(++counter);
    if (CreateDirectoryW(Wide(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

std::string OwnEngineFirstStartLine(const std::string& programFolder) {
  return "Программа распознавания: своя (FineReader не установлен: нет C:\\FR8 8.0\\FineOCR.exe); команда \"" +
         programFolder + "vornel-ocr-engine.exe\" %ImgF%";
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable; _putenv_s changes the system's
  // environment block too, so children see it.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

LockHeldByAnotherProcess::LockHeldByAnotherProcess(const std::string& path, bool exclusive,
                                                   unsigned holdMs) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
  // Only the write end is inherited, so the child holds that end alone.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring commandLine =
      Wide(CommandLineOf({BuildBinDir() + "/vornel-test-lock-holder.exe", path,
                          exclusive ? "exclusive" : "shared", std::to_string(holdMs)}));
  PROCESS_INFORMATION started{};
  const bool ok = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &started);
  // Closing our copy of the write end lets ReadFile see the end of the pipe, instead of waiting
  // forever, if the child exits without writing.
  CloseHandle(writeEnd);
  if (ok) {
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    char byte = 0;
    DWORD got = 0;
    // The lock counts as held only when the child's first byte is '1'; the process handle is kept
    // either way, so the destructor still waits for the child.
    locked_ = ::ReadFile(readEnd, &byte, 1, &got, nullptr) && got == 1 && byte == '1';
  }
  CloseHandle(readEnd);
}

LockHeldByAnotherProcess::~LockHeldByAnotherProcess() {
  if (!process_) return;
  if (WaitForSingleObject(process_, kChildLimitMs) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
  CloseHandle(process_);
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& cwd, std::string* output, int limitSeconds) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // One pipe takes both standard output and standard error, and is made only when the caller asks
  // for the output.
  if (output) {
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
  }
  const std::string commandLine = CommandLineOf(argv);
  std::wstring wideLine = Wide(commandLine);
  std::wstring environment = Wide(EnvironmentBlock(env));
  const std::wstring folder = Wide(cwd);
  PROCESS_INFORMATION started{};
  // An empty env list gives the child our environment as it is, and an empty cwd gives it our
  // folder.
  const bool ok = CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, output != nullptr,
                                 CREATE_UNICODE_ENVIRONMENT, env.empty() ? nullptr : environment.data(),
                                 cwd.empty() ? nullptr : folder.c_str(), &startup, &started);
  // The write end is closed before reading so the read loop ends once the child closes its copy.
  if (writeEnd) CloseHandle(writeEnd);
  if (!ok) {
    if (readEnd) CloseHandle(readEnd);
    return -1;
  }
  CloseHandle(started.hThread);
  if (output) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output->append(buffer, got);
    CloseHandle(readEnd);
  }
  DWORD exitCode = static_cast<DWORD>(-1);
  // limitSeconds is taken in milliseconds here, so 30 gives a wait of 30000 ms.
  if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(limitSeconds) * 1000u) != WAIT_OBJECT_0) {
    TerminateProcess(started.hProcess, static_cast<UINT>(-1));
    WaitForSingleObject(started.hProcess, kChildLimitMs);
    // ADD_FAILURE records the kill and lets the test go on; exitCode stays at -1, so the call
    // returns -1.
    ADD_FAILURE() << "killed after its limit of " << limitSeconds << " s: " << commandLine;
  } else {
    GetExitCodeProcess(started.hProcess, &exitCode);
  }
  CloseHandle(started.hProcess);
  // A real exit code of 0xFFFFFFFF also comes back as -1, the same as a failed start.
  return exitCode == static_cast<DWORD>(-1) ? -1 : static_cast<int>(exitCode);
}

}  // namespace vornel::test
