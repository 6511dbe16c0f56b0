#include "platform/open_document.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vornel {
namespace {

// Exit codes of the go-between process, beside the opener's own.
constexpr int kStillRunning = 124;
constexpr int kNotStarted = 127;
constexpr long kPollMs = 10;

long long NowMs() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PauseMs(long ms) {
  timespec pause {0, ms * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Runs in the go-between: starts the opener, waits for it up to limitMs and
// ends with its exit code, or with kStillRunning, leaving the opener to the
// system's reaper. Only calls that are safe after fork.
[[noreturn]] void RunOpener(char* const* argv, unsigned limitMs) {
  setsid();
  const pid_t opener = fork();
  if (opener < 0) _exit(kNotStarted);
  if (opener == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      if (devNull != STDIN_FILENO) close(devNull);
    }
    execvp(argv[0], argv);
    _exit(kNotStarted);
  }
  const long long deadline = NowMs() + limitMs;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(opener, &status, WNOHANG);
    if (done == opener) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : kNotStarted);
    if (done < 0 && errno != EINTR) _exit(kNotStarted);
    if (NowMs() >= deadline) _exit(kStillRunning);
    PauseMs(kPollMs);
  }
}

}  // namespace

bool OpenDocument(const std::string& path, unsigned limitMs) {
  if (path.empty()) return false;
  // xdg-open takes a word that starts with "-" for an option.
  const std::string target = path[0] == '-' ? "./" + path : path;
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};

  // A go-between process waits for the opener, so that an opener still
  // running at the limit is not our child and leaves no zombie behind.
  const pid_t goBetween = fork();
  if (goBetween < 0) return false;
  if (goBetween == 0) RunOpener(argv.data(), limitMs);

  int status = 0;
  while (waitpid(goBetween, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (!WIFEXITED(status)) return false;
  const int code = WEXITSTATUS(status);
  return code == 0 || code == kStillRunning;
}

}  // namespace vornel
