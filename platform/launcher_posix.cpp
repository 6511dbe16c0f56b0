#include "platform/launcher_posix.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/system_names_posix.h"

extern char** environ;

namespace vornel {
namespace {

// How long a wait sleeps between two looks when the kernel offers no process
// descriptor to poll.
constexpr unsigned kPollSliceMs = 5;

// PATH for a name to be looked up on when the environment has none.
constexpr const char* kDefaultSearchPath = "/bin:/usr/bin";

// Which step of the child's set-up failed; sent back with errno.
enum class ChildStep : int { Descriptor, Session, Groups, Group, User, Directory, Null, Stream, Exec };

const char* StepText(ChildStep step) {
  switch (step) {
    case ChildStep::Descriptor: return "cannot move a descriptor";
    case ChildStep::Session: return "cannot start a session";
    case ChildStep::Groups: return "cannot set the account's groups";
    case ChildStep::Group: return "cannot set the account's group";
    case ChildStep::User: return "cannot switch to the account";
    case ChildStep::Directory: return "cannot enter the folder";
    case ChildStep::Null: return "cannot open /dev/null";
    case ChildStep::Stream: return "cannot connect the output";
    case ChildStep::Exec: return "cannot run";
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
  char* const* candidates = nullptr;  // the program's paths to try, in order
  std::size_t candidateCount = 0;
  char* const* argv = nullptr;
  char** shellArgv = nullptr;  // "sh candidate args...": a script without "#!"
  char* const* envp = nullptr;
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
  const gid_t* groups = nullptr;
  std::size_t groupCount = 0;
  const char* directory = nullptr;
  const char* home = nullptr;  // with an account: after the directory, before "/"
  bool ownSession = false;
  ChildStream output = ChildStream::Null;
  ChildStream errors = ChildStream::Null;
  bool errorsIntoOutput = false;
  int outputFd = -1;  // write ends of the pipes
  int errorsFd = -1;
  int reportFd = -1;
  int maxFd = 1024;
};

[[noreturn]] void Fail(int reportFd, ChildStep step, int error = errno) {
  const ChildFailure failure{step, error};
  [[maybe_unused]] const auto written = write(reportFd, &failure, sizeof failure);
  _exit(127);
}

// Moves a descriptor above the standard ones, so that setting those up
// cannot overwrite it.
int Lifted(int fd, int reportFd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) Fail(reportFd, ChildStep::Descriptor);
  return moved;
}

// Closes the descriptors first..last; without close_range, one by one up to
// the descriptor limit.
void CloseRange(unsigned first, unsigned last, int maxFd) {
  if (first > last) return;
  if (close_range(first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= last && fd < static_cast<unsigned>(maxFd); ++fd)
    close(static_cast<int>(fd));
}

void Connect(int source, int target, int reportFd) {
  if (source != target && dup2(source, target) < 0) Fail(reportFd, ChildStep::Stream);
}

[[noreturn]] void RunChild(ChildPlan plan) {
  plan.reportFd = Lifted(plan.reportFd, plan.reportFd);
  plan.outputFd = Lifted(plan.outputFd, plan.reportFd);
  plan.errorsFd = Lifted(plan.errorsFd, plan.reportFd);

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
  if (plan.ownSession && setsid() < 0) Fail(plan.reportFd, ChildStep::Session);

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
  } else if (plan.directory && chdir(plan.directory) != 0) {
    Fail(plan.reportFd, ChildStep::Directory);
  }

  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) Fail(plan.reportFd, ChildStep::Null);
  const int nullFd = Lifted(null, plan.reportFd);
  Connect(nullFd, STDIN_FILENO, plan.reportFd);
  if (plan.output == ChildStream::Null) Connect(nullFd, STDOUT_FILENO, plan.reportFd);
  if (plan.output == ChildStream::Pipe) Connect(plan.outputFd, STDOUT_FILENO, plan.reportFd);
  if (plan.errorsIntoOutput) {
    Connect(STDOUT_FILENO, STDERR_FILENO, plan.reportFd);
  } else {
    if (plan.errors == ChildStream::Null) Connect(nullFd, STDERR_FILENO, plan.reportFd);
    if (plan.errors == ChildStream::Pipe) Connect(plan.errorsFd, STDERR_FILENO, plan.reportFd);
  }

  // None of our descriptors reach the program; the report pipe closes on exec.
  const auto report = static_cast<unsigned>(plan.reportFd);
  CloseRange(STDERR_FILENO + 1, report - 1, plan.maxFd);
  CloseRange(report + 1, ~0U, plan.maxFd);

  // The paths are tried in order as execvp does: one that is missing or may
  // not be run gives way to the next; a file without "#!" is run by /bin/sh.
  int failure = ENOENT;
  for (std::size_t i = 0; i < plan.candidateCount; ++i) {
    execve(plan.candidates[i], plan.argv, plan.envp);
    if (errno == ENOEXEC) {
      plan.shellArgv[1] = plan.candidates[i];
      execve("/bin/sh", plan.shellArgv, plan.envp);
      failure = errno;
      break;
    }
    if (errno == EACCES) {
      failure = EACCES;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      failure = errno;
      break;
    }
  }
  Fail(plan.reportFd, ChildStep::Exec, failure);
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::string SearchPathOf(const std::vector<std::string>& environment) {
  for (const auto& entry : environment) {
    if (entry.compare(0, 5, "PATH=") == 0) return entry.substr(5);
  }
  return kDefaultSearchPath;
}

// The paths the program may be at: itself when it names a path, else the
// name in each folder of the search path (an empty entry is the current one).
std::vector<std::string> Candidates(const std::string& program, const std::vector<std::string>& environment) {
  if (program.find('/') != std::string::npos) return {program};
  std::vector<std::string> paths;
  const std::string searchPath = SearchPathOf(environment);
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = searchPath.find(':', begin);
    std::string folder = searchPath.substr(begin, end == std::string::npos ? end : end - begin);
    if (folder.empty()) folder = ".";
    paths.push_back(folder + "/" + program);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return paths;
}

std::vector<std::string> SystemNames(const std::vector<std::string>& texts) {
  std::vector<std::string> names;
  for (const auto& text : texts) names.push_back(SystemName(text));
  return names;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The strings the child's set-up reads after the fork, kept alive (with the
// pointer arrays exec wants) until the child has run or failed.
class ChildArguments {
 public:
  ChildArguments(const LaunchPlan& plan, const std::string& program)
      : candidates_(Candidates(SystemName(program), plan.environment)),
        arguments_(SystemNames(plan.argv)),
        shellArguments_{"sh", SystemName(program)},
        directory_(SystemName(plan.directory)) {
    if (arguments_.size() > 1) shellArguments_.insert(shellArguments_.end(), arguments_.begin() + 1, arguments_.end());
    candidatePointers_ = Pointers(candidates_);
    argv_ = Pointers(arguments_);
    shellArgv_ = Pointers(shellArguments_);
    envp_ = Pointers(plan.environment);
    if (plan.account) {
      for (auto group : plan.account->groups) groups_.push_back(static_cast<gid_t>(group));
      home_ = SystemName(plan.account->home);
    }
  }
  ChildArguments(const ChildArguments&) = delete;
  ChildArguments& operator=(const ChildArguments&) = delete;

  // What the child does, without its pipes yet. Points into this object and
  // into plan.
  ChildPlan Plan(const LaunchPlan& plan) {
    ChildPlan child;
    child.candidates = candidatePointers_.data();
    child.candidateCount = candidates_.size();
    child.argv = argv_.data();
    child.shellArgv = shellArgv_.data();
    child.envp = envp_.data();
    child.directory = directory_.empty() ? nullptr : directory_.c_str();
    if (plan.account) {
      child.switchUser = true;
      child.uid = static_cast<uid_t>(plan.account->uid);
      child.gid = static_cast<gid_t>(plan.account->gid);
      child.groups = groups_.data();
      child.groupCount = groups_.size();
      child.home = home_.empty() ? nullptr : home_.c_str();
    }
    child.ownSession = plan.ownSession;
    child.output = plan.output;
    child.errors = plan.errors;
    child.errorsIntoOutput = plan.errorsIntoOutput;
    const long openMax = sysconf(_SC_OPEN_MAX);
    child.maxFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;
    return child;
  }

 private:
  std::vector<std::string> candidates_;
  std::vector<std::string> arguments_;
  std::vector<std::string> shellArguments_;
  std::string directory_;
  std::string home_;
  std::vector<char*> candidatePointers_;
  std::vector<char*> argv_;
  std::vector<char*> shellArgv_;
  std::vector<char*> envp_;
  std::vector<gid_t> groups_;
};

bool MakePipe(Descriptor& readEnd, Descriptor& writeEnd, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = "cannot create a pipe: " + SystemErrorText(errno);
    return false;
  }
  readEnd = Descriptor(fds[0]);
  writeEnd = Descriptor(fds[1]);
  return true;
}

// True when the child reported a failed set-up step; end of file (a
// successful exec) gives false.
bool ReadChildFailure(int reportFd, ChildFailure& failure) {
  std::size_t received = 0;
  auto* bytes = reinterpret_cast<char*>(&failure);
  while (received < sizeof failure) {
    const ssize_t n = read(reportFd, bytes + received, sizeof failure - received);
    if (n > 0) {
      received += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return received == sizeof failure;
}

std::string FailureText(const ChildFailure& failure, const std::string& program, const std::string& directory) {
  std::string text = StepText(failure.step);
  if (failure.step == ChildStep::Exec) text += " " + program;
  if (failure.step == ChildStep::Directory) text += " " + directory;
  return text + ": " + SystemErrorText(failure.error);
}

enum class ReapState { Reaped, Running, Error };

ReapState ReapIfEnded(pid_t pid, std::optional<int>& exitStatus) {
  for (;;) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid) {
      if (WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
      return ReapState::Reaped;
    }
    if (result == 0) return ReapState::Running;
    if (errno == EINTR) continue;
    // Someone else reaped it already: it has ended.
    return errno == ECHILD ? ReapState::Reaped : ReapState::Error;
  }
}

void ReapNow(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// A child that outlived its object is waited for by a thread of its own, so
// that it does not stay behind as a zombie once it ends.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] { ReapNow(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child is reaped by init once this program ends.
  }
}

}  // namespace

std::vector<std::string> WithEdits(std::vector<std::string> environment, const std::vector<std::string>& edits) {
  std::erase_if(environment, [&](const std::string& entry) {
    return std::any_of(edits.begin(), edits.end(), [&](const std::string& edit) { return NameOf(edit) == NameOf(entry); });
  });
  for (const auto& edit : edits) {
    const std::size_t equals = edit.find('=');
    if (equals != std::string::npos) environment.push_back(edit.substr(0, equals + 1) + SystemName(edit.substr(equals + 1)));
  }
  return environment;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& edits) {
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
  return WithEdits(std::move(environment), edits);
}

LaunchedChild::~LaunchedChild() {
  if (pid_ > 0 && !reaped_ && ReapIfEnded(pid_, exitStatus_) == ReapState::Running) ReapInBackground(pid_);
}

bool LaunchedChild::Start(const LaunchPlan& plan, std::string& error) {
  if (pid_ != 0) {
    error = "a process was already started";
    return false;
  }
  const std::string& program = plan.program.empty() && !plan.argv.empty() ? plan.argv[0] : plan.program;
  if (program.empty()) {
    error = "no program to run";
    return false;
  }
  ChildArguments arguments(plan, program);
  ChildPlan child = arguments.Plan(plan);

  // Pipes for the output; ours are the read ends.
  Descriptor outputRead;
  Descriptor outputWrite;
  Descriptor errorsRead;
  Descriptor errorsWrite;
  if (plan.output == ChildStream::Pipe && !MakePipe(outputRead, outputWrite, error)) return false;
  if (plan.errors == ChildStream::Pipe && !plan.errorsIntoOutput && !MakePipe(errorsRead, errorsWrite, error))
    return false;
  child.outputFd = outputWrite.get();
  child.errorsFd = errorsWrite.get();

  // The child reports a failed set-up through this pipe; a successful exec
  // closes it without a word.
  Descriptor reportRead;
  Descriptor reportWrite;
  if (!MakePipe(reportRead, reportWrite, error)) return false;
  child.reportFd = reportWrite.get();

  const pid_t pid = fork();
  if (pid < 0) {
    error = "cannot start a process: " + SystemErrorText(errno);
    return false;
  }
  if (pid == 0) RunChild(child);

  reportWrite.Reset();
  outputWrite.Reset();
  errorsWrite.Reset();
  ChildFailure failure{};
  if (ReadChildFailure(reportRead.get(), failure)) {
    // The child has given up and exits at once.
    ReapNow(pid);
    error = FailureText(failure, program, plan.directory);
    return false;
  }

  pid_ = pid;
  pidFd_ = Descriptor(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (pidFd_.get() >= 0) fcntl(pidFd_.get(), F_SETFD, FD_CLOEXEC);
  output_ = std::move(outputRead);
  errors_ = std::move(errorsRead);
  return true;
}

WaitResult LaunchedChild::WaitFor(unsigned milliseconds) {
  if (pid_ <= 0) return WaitResult::Failed;
  const std::int64_t deadline = SteadyMs() + milliseconds;
  for (;;) {
    if (!reaped_) {
      const ReapState state = ReapIfEnded(pid_, exitStatus_);
      if (state == ReapState::Error) return WaitResult::Failed;
      reaped_ = state == ReapState::Reaped;
    }
    if (reaped_) return WaitResult::Ended;
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0) return WaitResult::TimedOut;
    if (pidFd_.get() >= 0) {
      pollfd watch{pidFd_.get(), POLLIN, 0};
      if (poll(&watch, 1, static_cast<int>(left)) < 0 && errno != EINTR) return WaitResult::Failed;
    } else {
      const auto slice = left < kPollSliceMs ? left : kPollSliceMs;
      timespec pause{0, static_cast<long>(slice) * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }
}

bool LaunchedChild::Signal(int signal) {
  // Not reaped, so the id still names our child and no other process.
  if (pid_ <= 0 || reaped_) return false;
  return kill(pid_, signal) == 0;
}

void LaunchedChild::KillAndReap(unsigned waitMs) {
  Signal(SIGKILL);
  WaitFor(waitMs);
}

}  // namespace vornel
