#pragma once
// Helpers for the settings tests: the user's environment and the current
// directory changed for one test, and small file facts.

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vornel::test {

// Permission bits of a path (links not followed); -1 when it does not exist.
inline int ModeOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

// A forked copy of the test process that runs one function and hands back
// what it returns, so that a test can crash it or limit it without harm to
// itself. Waits are bounded: a child that takes too long is killed.
class Child {
 public:
  explicit Child(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string answer = body();
      std::size_t done = 0;
      while (done < answer.size()) {
        const ssize_t n = write(fds[1], answer.data() + done, answer.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Collects the answer and waits for the end; false when the child had to be
  // killed after timeoutMs.
  bool Finish(int timeoutMs = 10000) {
    if (pid_ <= 0) return false;
    const auto deadline = Now() + timeoutMs;
    char buffer[4096];
    while (fd_ >= 0) {
      pollfd p{fd_, POLLIN, 0};
      const long left = deadline - Now();
      if (left <= 0) break;
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd_);
        fd_ = -1;
      } else {
        answer_.append(buffer, static_cast<std::size_t>(n));
      }
    }
    while (waitpid(pid_, &status_, WNOHANG) == 0) {
      if (Now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        finished_ = true;
        return false;
      }
      usleep(10000);
    }
    finished_ = true;
    return true;
  }
  const std::string& answer() const { return answer_; }
  // The signal that ended the child, 0 when it exited.
  int signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

 private:
  static long Now() { return static_cast<long>(SteadyMs()); }

  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = 0;
  bool finished_ = false;
  std::string answer_;
};

}  // namespace vornel::test
