#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "platform/launcher_posix.h"
#include "platform/paths.h"
#include "platform/system_names_posix.h"

namespace vornel {
namespace {

// PATH for a login when the account has none of its own (Debian's defaults).
constexpr const char* kUserPath = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games";
constexpr const char* kRootPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Puts the program folder in front of a search path, so that the commands
// installed beside the executable are found first. A folder with a ":" in its
// name cannot stand in PATH and is left out.
std::string WithProgramFolder(const std::string& path) {
  std::string folder = SystemName(ProgramFolder());
  while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
  if (folder.empty() || folder.find(':') != std::string::npos) return path;
  return path.empty() ? folder : folder + ":" + path;
}

std::vector<std::string> CurrentUserEnvironment() {
  std::vector<std::string> environment;
  bool hasPath = false;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string text = *entry;
    if (StartsWith(text, "PATH=")) {
      text = "PATH=" + WithProgramFolder(text.substr(5));
      hasPath = true;
    }
    environment.push_back(text);
  }
  if (!hasPath) environment.push_back("PATH=" + WithProgramFolder(kUserPath));
  return environment;
}

// What a login as the account sets, plus what keeps text and the desktop the
// same as ours: the locale, the code-page overrides and the X display.
std::vector<std::string> AccountEnvironment(const LoginAccount& account) {
  std::vector<std::string> environment = {
      "HOME=" + SystemName(account.home),
      "USER=" + account.name,
      "LOGNAME=" + account.name,
      "SHELL=" + (account.shell.empty() ? std::string("/bin/sh") : account.shell),
      "PATH=" + WithProgramFolder(account.uid == 0 ? kRootPath : kUserPath),
  };
  // Where the account's programs put their temporary files, so that the
  // engine writes its pages where the page folders expect them.
  const std::string temporary = OtherAccountTemporaryFolder(account.name, account.domain);
  if (temporary != SystemTemporaryFolder()) environment.push_back("TMPDIR=" + SystemName(temporary));
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    if (StartsWith(text, "LANG=") || StartsWith(text, "LANGUAGE=") || StartsWith(text, "LC_") ||
        StartsWith(text, "TZ=") || StartsWith(text, "DISPLAY=") ||
        StartsWith(text, "VORNEL_ANSI_CODEPAGE=") || StartsWith(text, "VORNEL_OEM_CODEPAGE=")) {
      environment.push_back(text);
    }
  }
  return environment;
}


// The living processes of a session, from /proc/<pid>/stat: the fields after
// the name (which is in parentheses and may hold anything) are state, parent,
// process group and session. Zombies are left out: they can do nothing more.
std::vector<int> SessionMembers(int sessionId) {
  std::vector<int> members;
  DIR* proc = opendir("/proc");
  if (!proc) return members;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = '\0';
    const char* afterName = std::strrchr(text, ')');
    if (!afterName) continue;
    char state = 0;
    long parent = 0;
    long group = 0;
    long session = 0;
    if (std::sscanf(afterName + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) continue;
    if (session == sessionId && state != 'Z' && state != 'X') members.push_back(static_cast<int>(pid));
  }
  closedir(proc);
  return members;
}

}  // namespace

struct ChildProcess::Running {
  LaunchedChild child;
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;

int ChildProcess::Pid() const { return running_ ? running_->child.Pid() : 0; }

std::optional<int> ChildProcess::ExitStatus() const {
  return running_ ? running_->child.ExitStatus() : std::nullopt;
}

bool ChildProcess::Launch(const LoginAccount* account, const std::string& commandLine,
                          const std::vector<std::string>& edits, std::string& error) {
  if (running_) {
    error = "a process was already started";
    return false;
  }
  if (!CommandLineCanStart(commandLine, error)) return false;

  LaunchPlan plan;
  plan.program = "/bin/sh";
  plan.argv = {"sh", "-c", commandLine};
  plan.environment = WithEdits(account ? AccountEnvironment(*account) : CurrentUserEnvironment(), edits);
  plan.ownSession = true;
  if (account) {
    plan.account = account;
    plan.directory = CurrentDirectory();
  }
  auto running = std::make_unique<Running>();
  if (!running->child.Start(plan, error)) return false;
  running_ = std::move(running);
  return true;
}

WaitResult ChildProcess::WaitFor(unsigned milliseconds) {
  return running_ ? running_->child.WaitFor(milliseconds) : WaitResult::Failed;
}

bool KillProcessById(int pid) {
  // 0 and negative ids name process groups or everything: never those.
  if (pid <= 0) return false;
  // Through a process descriptor, so the signal reaches the process that
  // had this id when it was opened.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    const long sent = syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    const int sendError = errno;
    close(fd);
    if (sent == 0) return true;
    if (sendError != ENOSYS) return false;
  } else if (errno == ESRCH) {
    return false;
  }
  return kill(pid, SIGKILL) == 0;
}

int KillProcessSession(int sessionId) {
  // 0, 1 and negative ids name no session of a child we started.
  if (sessionId <= 1 || sessionId == static_cast<int>(getsid(0))) return 0;
  int signalled = 0;
  // The members are looked up again after each round: a process may have
  // started another one just before it was killed.
  for (int round = 0; round < 20; ++round) {
    kill(-sessionId, SIGKILL);
    int found = 0;
    for (const int pid : SessionMembers(sessionId)) {
      if (kill(pid, SIGKILL) == 0) ++found;
    }
    signalled += found;
    if (found == 0) break;
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return signalled;
}

bool ProcessSessionRunning(int sessionId) {
  if (sessionId <= 1 || sessionId == static_cast<int>(getsid(0))) return false;
  return !SessionMembers(sessionId).empty();
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

std::optional<std::uint64_t> ProcessStartStamp(int pid) {
  if (pid <= 0) return std::nullopt;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  // The start time is the 22nd field; the name (field 2) is in parentheses
  // and may hold anything, so counting starts after its last ")".
  const char* field = std::strrchr(text, ')');
  if (!field) return std::nullopt;
  char state = 0;
  if (std::sscanf(field + 1, " %c", &state) != 1 || state == 'Z' || state == 'X') return std::nullopt;
  for (int number = 3; number < 22; ++number) {
    field = std::strchr(field + 1, ' ');
    if (!field) return std::nullopt;
  }
  char* end = nullptr;
  const unsigned long long stamp = std::strtoull(field + 1, &end, 10);
  if (end == field + 1) return std::nullopt;
  return static_cast<std::uint64_t>(stamp);
}

int EndOrphanedSession(int sessionId, std::uint64_t leaderStamp) {
  if (sessionId <= 1 || sessionId == static_cast<int>(getsid(0))) return 0;
  if (const std::optional<std::uint64_t> leader = ProcessStartStamp(sessionId)) {
    return *leader == leaderStamp ? KillProcessSession(sessionId) : 0;
  }
  int signalled = 0;
  for (const int pid : SessionMembers(sessionId)) {
    const std::optional<std::uint64_t> started = ProcessStartStamp(pid);
    if (started && *started >= leaderStamp && kill(pid, SIGKILL) == 0) ++signalled;
  }
  return signalled;
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace vornel
