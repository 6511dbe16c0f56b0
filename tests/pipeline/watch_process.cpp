/*
 * Runs a program in a forked child with its standard output and error in two pipes, reads both
 * until each reaches end of file, then reaps the child for its exit code. The parent's poll loop
 * checks the stop condition and the time bound at least every 50 ms, and each acts only once.
 * Lines splits the collected output.
 */
#include "tests/pipeline/watch_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace vornel::test {
namespace {

long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
          .count());
}

// Reads what is there; false at end of file or on an error.
bool Drain(int fd, std::string& target) {
  // One read of at most 4096 bytes per call; the poll loop calls again while more is waiting.
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  target.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

ProgramRun RunBounded(const ProgramStart& start) {
  ProgramRun run;
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipe ends out of the started program; the copies dup2 makes for its
  // standard streams do not carry the flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  const auto began = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // A failed chdir exits with 127, the same code as a failed exec.
    if (!start.cwd.empty() && chdir(start.cwd.c_str()) != 0) _exit(127);
    for (const auto& entry : start.env) {
      const auto eq = entry.find('=');
      if (eq == std::string::npos) {
        unsetenv(entry.c_str());
      } else {
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
      }
    }
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : start.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Without closing its own write ends, the parent would never see end of file on either pipe.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return run;
  }

  bool outOpen = true;
  bool errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // The 50 ms bound lets the stop and time checks run even while the program writes nothing.
    poll(fds, 2, 50);
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) outOpen = Drain(outPipe[0], run.out);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) errOpen = Drain(errPipe[0], run.err);
    if (!run.signalSent && start.stopWhen && start.stopWhen(run.out)) {
      kill(pid, SIGTERM);
      run.signalSent = true;
    }
    if (!run.timedOut && MillisecondsSince(began) > start.timeoutMs) {
      kill(pid, SIGKILL);
      run.timedOut = true;
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.elapsedMs = MillisecondsSince(began);
  // A program ended by SIGTERM or SIGKILL gives -1, not the signal number.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// For example, "a\r\n\nb" gives "a", "" and "b"; a last line without a line end is kept only when
// it is not empty.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace vornel::test
