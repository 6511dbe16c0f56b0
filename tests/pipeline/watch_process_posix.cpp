/*
 * Runs a program through LaunchedChild with both output streams piped, reads them every 50 ms
 * until each ends, and applies the stop condition and the time bound along the way. After the
 * streams end, the child is waited for with whatever time is left, so the bound covers the whole
 * run. A program that outlives it is killed and reaped, and its exit code is then -1.
 */
#include "tests/pipeline/watch_process.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/launcher_posix.h"

namespace vornel::test {
namespace {

// Reads what is there; false at end of file or on an error.
bool Drain(int fd, std::string& target) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  target.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

ProgramRun RunBounded(const ProgramStart& start) {
  ProgramRun run;
  LaunchPlan plan;
  plan.argv = start.argv;
  plan.environment = EnvironmentWith(start.env);
  plan.directory = start.cwd;
  plan.output = ChildStream::Pipe;
  plan.errors = ChildStream::Pipe;
  const std::int64_t began = SteadyMs();
  LaunchedChild child;
  std::string error;
  // A launch that fails leaves exitCode at -1 and puts the reason in err.
  if (!child.Start(plan, error)) {
    run.err = error;
    return run;
  }

  // Until the program has ended and closed its streams; a killed program
  // is not waited for beyond what it had already written.
  bool outOpen = true;
  bool errOpen = true;
  // Once the program has been killed and reaped, the loop stops even if a stream is still open, so
  // a pipe held open elsewhere cannot keep it going.
  while ((outOpen || errOpen) && !(run.timedOut && child.Reaped())) {
    // A closed stream goes in as -1, which poll skips.
    pollfd fds[2] = {{outOpen ? child.OutputFd() : -1, POLLIN, 0},
                     {errOpen ? child.ErrorsFd() : -1, POLLIN, 0}};
    poll(fds, 2, 50);
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) outOpen = Drain(child.OutputFd(), run.out);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) errOpen = Drain(child.ErrorsFd(), run.err);
    if (!run.signalSent && start.stopWhen && start.stopWhen(run.out)) {
      child.Signal(SIGTERM);
      run.signalSent = true;
    }
    if (!run.timedOut && SteadyMs() - began > start.timeoutMs) {
      child.KillAndReap();
      run.timedOut = true;
    }
  }
  // With a 30000 ms bound and 29900 ms gone, WaitFor gets 100 ms; a bound already spent gives 0.
  const std::int64_t left = start.timeoutMs - (SteadyMs() - began);
  if (child.WaitFor(left > 0 ? static_cast<unsigned>(left) : 0) == WaitResult::TimedOut) {
    child.KillAndReap();
    run.timedOut = true;
  }
  run.elapsedMs = static_cast<long>(SteadyMs() - began);
  run.exitCode = child.ExitStatus().value_or(-1);
  return run;
}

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
