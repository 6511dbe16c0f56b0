#include "platform/run_command.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/environment_block_win32.h"
#include "platform/handle_win32.h"
#include "platform/wide_win32.h"

namespace vornel {
namespace {

// How long the output of a program that ended is still read: what it
// started may hold the pipe open for as long as it runs.
constexpr auto kDrain = std::chrono::milliseconds(500);

// One argument as the C runtime's command-line parser reads it back:
// quoted when it holds a blank or a quote, a quote escaped with a backslash,
// and the backslashes before a quote doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// What the reading threads collect; they own it with the caller, so that a
// reader still waiting on a pipe that a grandchild holds open outlives the
// call safely.
struct Collected {
  std::mutex guard;
  std::condition_variable finished;
  int open = 0;  // readers still reading
  std::string output;
  std::string errors;
};

void StartReader(const std::shared_ptr<Collected>& collected, HANDLE pipe, std::string Collected::*into) {
  {
    const std::lock_guard<std::mutex> lock(collected->guard);
    ++collected->open;
  }
  std::thread([collected, pipe, into] {
    Handle owned(pipe);
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(owned.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
      const std::lock_guard<std::mutex> lock(collected->guard);
      ((*collected).*into).append(buffer, read);
    }
    const std::lock_guard<std::mutex> lock(collected->guard);
    --collected->open;
    collected->finished.notify_all();
  }).detach();
}

// A pipe whose write end the child inherits.
bool ChildPipe(Handle& readEnd, Handle& writeEnd) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) return false;
  readEnd.Reset(read);
  writeEnd.Reset(write);
  return SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

bool RunCommand(const std::vector<std::string>& argv, const CommandOptions& options, CommandResult& result,
                std::string& error) {
  result = CommandResult{};
  if (argv.empty() || argv[0].empty()) {
    error = "nothing to run";
    return false;
  }
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    line += QuotedArgument(Wide(argument));
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                           0, nullptr));
  Handle outputRead, outputWrite, errorsRead, errorsWrite;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  if (options.passOutputThrough) {
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  } else {
    if (!ChildPipe(outputRead, outputWrite) || (!options.errorsIntoOutput && !ChildPipe(errorsRead, errorsWrite))) {
      error = SystemErrorText(GetLastError());
      return false;
    }
    startup.hStdOutput = outputWrite.get();
    startup.hStdError = options.errorsIntoOutput ? outputWrite.get() : errorsWrite.get();
  }

  std::wstring block = options.environment.empty() ? std::wstring() : EnvironmentBlockWith(options.environment);
  const std::wstring directory = Wide(options.directory);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | (block.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT),
                      block.empty() ? nullptr : block.data(), directory.empty() ? nullptr : directory.c_str(),
                      &startup, &started)) {
    error = "cannot run \"" + argv[0] + "\": " + SystemErrorText(GetLastError());
    return false;
  }
  Handle process(started.hProcess);
  Handle thread(started.hThread);
  // Only the child holds the write ends now: a pipe ends when it is done.
  outputWrite.Reset();
  errorsWrite.Reset();
  input.Reset();

  auto collected = std::make_shared<Collected>();
  if (outputRead.Valid()) StartReader(collected, outputRead.release(), &Collected::output);
  if (errorsRead.Valid()) StartReader(collected, errorsRead.release(), &Collected::errors);

  const DWORD limit = options.limitMs == 0 ? INFINITE : options.limitMs;
  if (WaitForSingleObject(process.get(), limit) == WAIT_TIMEOUT) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
    result.timedOut = true;
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(process.get(), &code)) result.exitCode = static_cast<int>(code);
  }
  std::unique_lock<std::mutex> lock(collected->guard);
  collected->finished.wait_for(lock, kDrain, [&] { return collected->open == 0; });
  result.output = collected->output;
  result.errors = collected->errors;
  return true;
}

}  // namespace vornel
