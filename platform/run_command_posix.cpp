#include "platform/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace vornel {

namespace {

constexpr int kSliceMs = 20;
constexpr long long kDrainMs = 200;

// Both ends of a pipe, closed when the object goes.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Valid() const { return fds_[0] >= 0; }
  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }
  void CloseRead() { CloseFd(fds_[0]); }
  void CloseWrite() { CloseFd(fds_[1]); }

 private:
  static void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fds_[2] = {-1, -1};
};

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads what is there; false once the writer has closed its end.
bool Drain(int fd, std::string& target) {
  char buffer[8192];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    target.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Our environment with the extra entries put over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extraEnv) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const auto& extra : extraEnv) replaced = replaced || NameOf(extra) == NameOf(text);
    if (!replaced) merged.push_back(text);
  }
  merged.insert(merged.end(), extraEnv.begin(), extraEnv.end());
  return merged;
}

}  // namespace

bool RunCommand(const std::vector<std::string>& argv, unsigned limitMs, CommandResult& result,
                std::string& error, const std::vector<std::string>& extraEnv) {
  result = CommandResult{};
  if (argv.empty() || argv[0].empty()) {
    error = "no program to run";
    return false;
  }
  Pipe out;
  Pipe err;
  if (!out.Valid() || !err.Valid()) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), out.WriteEnd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), err.WriteEnd(), STDERR_FILENO);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const std::vector<std::string> environment = MergedEnvironment(extraEnv);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawnp reports a program that cannot be executed as its result.
  const int spawnError = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), envp.data());
  if (spawnError != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(spawnError);
    return false;
  }
  out.CloseWrite();
  err.CloseWrite();

  // Reads both streams in short slices and looks for the exit between them, so
  // that a grandchild which keeps a stream open does not hold up the return.
  const long long deadline = limitMs > 0 ? NowMs() + limitMs : 0;
  bool outOpen = true;
  bool errOpen = true;
  bool exited = false;
  long long drainUntil = 0;
  while (true) {
    if (!exited) {
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) {
        exited = true;
        if (done == pid) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // What is already written is still collected, for a short while.
        drainUntil = NowMs() + kDrainMs;
      }
    }
    int waitMs = exited ? 0 : kSliceMs;
    if (!exited && deadline > 0) {
      const long long left = deadline - NowMs();
      if (left <= 0) {
        result.timedOut = true;
        kill(pid, SIGKILL);
        WaitForExit(pid);
        return true;
      }
      if (left < waitMs) waitMs = static_cast<int>(left);
    }
    pollfd fds[2] = {{outOpen ? out.ReadEnd() : -1, POLLIN, 0}, {errOpen ? err.ReadEnd() : -1, POLLIN, 0}};
    const int ready = (outOpen || errOpen) ? poll(fds, 2, waitMs) : 0;
    if (ready > 0) {
      if (outOpen && fds[0].revents != 0) outOpen = Drain(out.ReadEnd(), result.output);
      if (errOpen && fds[1].revents != 0) errOpen = Drain(err.ReadEnd(), result.errors);
      if (!exited || NowMs() < drainUntil) continue;
    }
    if (exited) return true;
    if (!outOpen && !errOpen) usleep(static_cast<useconds_t>(waitMs) * 1000);
  }
}

}  // namespace vornel
