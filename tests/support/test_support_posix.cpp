// The parts of the test helpers that start processes, change the
// environment, limit resources and make temporary folders, for Linux.
#include "tests/support/test_support.h"

#include "pipeline/own_files.h"
#include "platform/locked_file.h"
#include "platform/run_command.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <locale.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vornel::test {

namespace fs = std::filesystem;

bool LocaleInstalled(const std::string& locale) {
  // newlocale returns 0 when the locale is missing. A locale that is found is freed at once,
  // because only its existence matters.
  const locale_t found = newlocale(LC_CTYPE_MASK, locale.c_str(), static_cast<locale_t>(0));
  if (found) freelocale(found);
  return found != static_cast<locale_t>(0);
}

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so pattern becomes the path of the created
  // folder.
  std::string pattern = (fs::temp_directory_path() / "vornel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

// Each test process keeps the program's own files (batch, hand-off written by
// a relay in-process, run lock) in a folder of its own, so that test
// processes that run side by side from one build folder never share them.
struct OwnFilesOfThisProcess {
  // This object sits at namespace scope, so the redirection happens during static initialization,
  // before any test runs. The TempDir member is built before the constructor body, so its path is
  // ready to use.
  OwnFilesOfThisProcess() { RedirectOwnFiles(folder.path() + "/"); }
  TempDir folder;
};
const OwnFilesOfThisProcess ownFiles;

}  // namespace

// The expected line ends with the engine's path inside programFolder, in quotes, followed by the
// %ImgF% placeholder.
std::string OwnEngineFirstStartLine(const std::string& programFolder) {
  return "Программа распознавания: своя (FineReader работает только в Windows); команда '" + programFolder +
         "vornel-ocr-engine' %ImgF%";
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    // The last argument, 1, overwrites an existing value.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

LockHeldByAnotherProcess::LockHeldByAnotherProcess(const std::string& path, bool exclusive,
                                                   unsigned holdMs) {
  int ready[2];
  // Without a pipe no child is started, and locked_ stays false.
  if (pipe(ready) != 0) return;
  pid_ = fork();
  // The child takes the lock, writes one byte, holds the lock for holdMs and leaves with _exit,
  // which runs no atexit handlers or static destructors.
  if (pid_ == 0) {
    close(ready[0]);
    FileLock lock(path, exclusive);
    const char byte = lock.Locked() ? '1' : '0';
    [[maybe_unused]] auto written = write(ready[1], &byte, 1);
    usleep(holdMs * 1000);
    _exit(0);
  }
  // The parent closes its write end so that read returns 0, instead of blocking, if the child ends
  // without writing.
  close(ready[1]);
  char byte = 0;
  // read blocks until the child has tried the lock, so the constructor returns only once the lock
  // is held or refused. A failed fork (pid_ of -1) leaves locked_ false.
  locked_ = pid_ > 0 && read(ready[0], &byte, 1) == 1 && byte == '1';
  close(ready[0]);
}

LockHeldByAnotherProcess::~LockHeldByAnotherProcess() {
  // This waits for the child, which ends holdMs after taking the lock, and reaps it.
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& cwd, std::string* output, int limitSeconds) {
  CommandOptions options;
  // For example, 120 s becomes 120000 ms.
  options.limitMs = static_cast<unsigned>(limitSeconds) * 1000u;
  options.environment = env;
  options.directory = cwd;
  options.errorsIntoOutput = true;
  // Without an output string, the program's output goes to this process's own output.
  options.passOutputThrough = output == nullptr;
  CommandResult result;
  std::string error;
  // The result is -1 when the command could not be run at all.
  if (!RunCommand(argv, options, result, error)) return -1;
  if (output) output->append(result.output);
  // A timeout is recorded as a test failure, but the exit code is still returned.
  if (result.timedOut) {
    std::string commandLine;
    for (const auto& arg : argv) commandLine += (commandLine.empty() ? "" : " ") + arg;
    ADD_FAILURE() << "killed after its limit of " << limitSeconds << " s: " << commandLine;
  }
  return result.exitCode;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
  // SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of ending the process.
  // The old handler is kept for the destructor.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  oldLimit_ = limit.rlim_cur;
  // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
  // limit back.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  // The soft limit is restored first, then the signal handler, undoing the constructor in reverse
  // order.
  limit.rlim_cur = oldLimit_;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace vornel::test
