#include "tests/support/test_support.h"

#include "pipeline/own_files.h"
#include "platform/locked_file.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vornel::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vornel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

// Each test process keeps the program's own files (batch, hand-off written by
// a relay in-process, run lock) in a folder of its own, so that test
// processes that run side by side from one build folder never share them.
struct OwnFilesOfThisProcess {
  OwnFilesOfThisProcess() { RedirectOwnFiles(folder.path() + "/"); }
  TempDir folder;
};
const OwnFilesOfThisProcess ownFiles;

}  // namespace

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and folders must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string BuildBinDir() { return VORNEL_BIN_DIR; }
std::string SourceDir() { return VORNEL_SOURCE_DIR; }

std::string InstallPrograms(const std::string& folder, const std::vector<std::string>& programs) {
  fs::create_directories(folder);
  for (const auto& name : programs) {
    fs::copy_file(fs::path(BuildBinDir()) / name, fs::path(folder) / name,
                  fs::copy_options::overwrite_existing);
  }
  return folder.back() == '/' ? folder : folder + "/";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

ScopedEnv::ScopedEnv(const std::string& name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name.c_str())) old_ = old;
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& folder) : old_(fs::current_path()) {
  fs::current_path(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;
  fs::current_path(old_, ignored);
}

LockHeldByAnotherProcess::LockHeldByAnotherProcess(const std::string& path, bool exclusive,
                                                   unsigned holdMs) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    FileLock lock(path, exclusive);
    const char byte = lock.Locked() ? '1' : '0';
    [[maybe_unused]] auto written = write(ready[1], &byte, 1);
    usleep(holdMs * 1000);
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  locked_ = pid_ > 0 && read(ready[0], &byte, 1) == 1 && byte == '1';
  close(ready[0]);
}

LockHeldByAnotherProcess::~LockHeldByAnotherProcess() {
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& cwd, std::string* output) {
  int pipeFds[2] = {-1, -1};
  if (output && pipe(pipeFds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (const auto& entry : env) {
      const auto eq = entry.find('=');
      if (eq == std::string::npos) {
        unsetenv(entry.c_str());
      } else {
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
      }
    }
    if (output) {
      dup2(pipeFds[1], STDOUT_FILENO);
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (output) {
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  oldLimit_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = oldLimit_;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace vornel::test
