#include "platform/process.h"

#include "platform/descriptor_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fs.h"

namespace vornel {
namespace {

// PATH for a login when the account has none of its own (Debian's defaults).
constexpr const char* kUserPath = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games";
constexpr const char* kRootPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// How long a wait sleeps between two looks when the kernel offers no process
// descriptor to poll.
constexpr unsigned kPollSliceMs = 5;

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Puts the program folder in front of a search path, so that the commands
// installed beside the executable are found first. A folder with a ":" in its
// name cannot stand in PATH and is left out.
std::string WithProgramFolder(const std::string& path) {
  std::string folder = ProgramFolder();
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
      "HOME=" + account.home,
      "USER=" + account.name,
      "LOGNAME=" + account.name,
      "SHELL=" + (account.shell.empty() ? std::string("/bin/sh") : account.shell),
      "PATH=" + WithProgramFolder(account.uid == 0 ? kRootPath : kUserPath),
  };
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

// Which step of the child's set-up failed; sent back with errno.
enum class ChildStep : int { Descriptor, Session, Groups, Group, User, Null, Exec };

const char* StepText(ChildStep step) {
  switch (step) {
    case ChildStep::Descriptor: return "cannot move the report pipe";
    case ChildStep::Session: return "cannot start a session";
    case ChildStep::Groups: return "cannot set the account's groups";
    case ChildStep::Group: return "cannot set the account's group";
    case ChildStep::User: return "cannot switch to the account";
    case ChildStep::Null: return "cannot open /dev/null";
    case ChildStep::Exec: return "cannot run /bin/sh";
  }
  return "cannot start";
}

struct ChildFailure {
  ChildStep step;
  int error;
};

// Everything the child needs, prepared before the fork: between fork and
// exec only async-signal-safe calls are allowed, since other threads may
// hold locks (the allocator's among them) at the moment of the fork.
struct ChildPlan {
  char* const* argv;
  char* const* envp;
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
  const gid_t* groups = nullptr;
  std::size_t groupCount = 0;
  const char* directory = nullptr;      // tried first when switching user
  const char* home = nullptr;           // then the account's home, then "/"
  int reportFd = -1;
  int maxFd = 1024;
};

[[noreturn]] void Fail(int reportFd, ChildStep step) {
  const ChildFailure failure{step, errno};
  [[maybe_unused]] const auto written = write(reportFd, &failure, sizeof failure);
  _exit(127);
}

// Closes the descriptors first..last; without close_range, one by one up to
// the descriptor limit.
void CloseRange(unsigned first, unsigned last, int maxFd) {
  if (first > last) return;
  if (close_range(first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= last && fd < static_cast<unsigned>(maxFd); ++fd)
    close(static_cast<int>(fd));
}

[[noreturn]] void RunChild(ChildPlan plan) {
  // The report pipe must not sit where standard input or output goes.
  if (plan.reportFd <= STDERR_FILENO) {
    const int moved = fcntl(plan.reportFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) Fail(plan.reportFd, ChildStep::Descriptor);
    plan.reportFd = moved;
  }

  // Default signal handling and no blocked signals, as a fresh program has.
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // A session of its own: no controlling terminal, not in our process group.
  if (setsid() < 0) Fail(plan.reportFd, ChildStep::Session);

  if (plan.switchUser) {
    if (setgroups(plan.groupCount, plan.groups) != 0) Fail(plan.reportFd, ChildStep::Groups);
    if (setgid(plan.gid) != 0) Fail(plan.reportFd, ChildStep::Group);
    if (setuid(plan.uid) != 0) Fail(plan.reportFd, ChildStep::User);
    // Entered as the account, so a folder it may not enter is skipped.
    if (!plan.directory || chdir(plan.directory) != 0) {
      if (!plan.home || chdir(plan.home) != 0) {
        [[maybe_unused]] const int ignored = chdir("/");
      }
    }
  }

  const int null = open("/dev/null", O_RDWR);
  if (null < 0) Fail(plan.reportFd, ChildStep::Null);
  for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
    if (null != target && dup2(null, target) < 0) Fail(plan.reportFd, ChildStep::Null);
  }
  if (null > STDERR_FILENO) close(null);

  // None of our descriptors reach the command; the report pipe closes on exec.
  const auto report = static_cast<unsigned>(plan.reportFd);
  CloseRange(STDERR_FILENO + 1, report - 1, plan.maxFd);
  CloseRange(report + 1, ~0U, plan.maxFd);

  execve("/bin/sh", plan.argv, plan.envp);
  Fail(plan.reportFd, ChildStep::Exec);
}

// A child that outlived its ChildProcess is waited for by a thread of its own,
// so that it does not stay behind as a zombie once it ends.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child is reaped by init once this program ends.
  }
}

enum class ReapState { Reaped, Running, Error };

ReapState ReapIfEnded(pid_t pid, std::optional<int>* exitStatus = nullptr) {
  for (;;) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid) {
      if (exitStatus && WIFEXITED(status)) *exitStatus = WEXITSTATUS(status);
      return ReapState::Reaped;
    }
    if (result == 0) return ReapState::Running;
    if (errno == EINTR) continue;
    // Someone else reaped it already: it has ended.
    return errno == ECHILD ? ReapState::Reaped : ReapState::Error;
  }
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

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_ && ReapIfEnded(pid_) == ReapState::Running) ReapInBackground(pid_);
  if (pidFd_ >= 0) close(pidFd_);
}

bool ChildProcess::Start(const std::string& commandLine, std::string& error) {
  return Launch(nullptr, commandLine, error);
}

bool ChildProcess::StartAs(const LoginAccount& account, const std::string& commandLine,
                           std::string& error) {
  return Launch(&account, commandLine, error);
}

bool ChildProcess::Launch(const LoginAccount* account, const std::string& commandLine,
                          std::string& error) {
  if (pid_ != 0) {
    error = "a process was already started";
    return false;
  }
  if (IsBlank(commandLine)) {
    error = "the command line is empty";
    return false;
  }
  if (commandLine.find('\0') != std::string::npos) {
    error = "the command line holds a zero byte";
    return false;
  }

  const std::vector<std::string> environment =
      account ? AccountEnvironment(*account) : CurrentUserEnvironment();
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  char shell[] = "sh";
  char dashC[] = "-c";
  char* argv[] = {shell, dashC, const_cast<char*>(commandLine.c_str()), nullptr};

  std::vector<gid_t> groups;
  const std::string directory = account ? CurrentDirectory() : std::string();
  ChildPlan plan{argv, envp.data()};
  if (account) {
    for (auto group : account->groups) groups.push_back(static_cast<gid_t>(group));
    plan.switchUser = true;
    plan.uid = static_cast<uid_t>(account->uid);
    plan.gid = static_cast<gid_t>(account->gid);
    plan.groups = groups.data();
    plan.groupCount = groups.size();
    plan.directory = directory.empty() ? nullptr : directory.c_str();
    plan.home = account->home.empty() ? nullptr : account->home.c_str();
  }
  const long openMax = sysconf(_SC_OPEN_MAX);
  plan.maxFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;

  // The child reports a failed set-up through this pipe; a successful exec
  // closes it without a word.
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  Descriptor reportRead(pipeFds[0]);
  Descriptor reportWrite(pipeFds[1]);
  plan.reportFd = reportWrite.get();

  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start a process: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) RunChild(plan);

  reportWrite.Reset();
  ChildFailure failure{};
  std::size_t received = 0;
  auto* bytes = reinterpret_cast<char*>(&failure);
  while (received < sizeof failure) {
    const ssize_t n = read(reportRead.get(), bytes + received, sizeof failure - received);
    if (n > 0) {
      received += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  if (received == sizeof failure) {
    // The child has given up and exits at once.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = std::string(StepText(failure.step)) + ": " + std::strerror(failure.error);
    return false;
  }

  pid_ = pid;
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd_ >= 0) fcntl(pidFd_, F_SETFD, FD_CLOEXEC);
  return true;
}

WaitResult ChildProcess::WaitFor(unsigned milliseconds) {
  if (pid_ <= 0) return WaitResult::Failed;
  const std::int64_t deadline = MonotonicMs() + milliseconds;
  for (;;) {
    if (!reaped_) {
      const ReapState state = ReapIfEnded(pid_, &exitStatus_);
      if (state == ReapState::Error) return WaitResult::Failed;
      reaped_ = state == ReapState::Reaped;
    }
    if (reaped_) return WaitResult::Ended;
    const std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) return WaitResult::TimedOut;
    if (pidFd_ >= 0) {
      pollfd watch{pidFd_, POLLIN, 0};
      if (poll(&watch, 1, static_cast<int>(left)) < 0 && errno != EINTR) return WaitResult::Failed;
    } else {
      const auto slice = left < kPollSliceMs ? left : kPollSliceMs;
      timespec pause{0, static_cast<long>(slice) * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }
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

}  // namespace vornel
