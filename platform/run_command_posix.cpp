#include "platform/run_command.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"
#include "platform/launcher_posix.h"

namespace vornel {
namespace {

constexpr int kSliceMs = 20;
constexpr std::int64_t kDrainMs = 200;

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

}  // namespace

bool RunCommand(const std::vector<std::string>& argv, const CommandOptions& options,
                CommandResult& result, std::string& error) {
  result = CommandResult{};
  if (argv.empty() || argv[0].empty()) {
    error = "no program to run";
    return false;
  }
  LaunchPlan plan;
  plan.argv = argv;
  plan.environment = EnvironmentWith(options.environment);
  plan.directory = options.directory;
  const ChildStream collected = options.passOutputThrough ? ChildStream::Inherit : ChildStream::Pipe;
  plan.output = collected;
  plan.errors = collected;
  plan.errorsIntoOutput = options.errorsIntoOutput;
  LaunchedChild child;
  if (!child.Start(plan, error)) return false;

  // Reads both streams in short slices and looks for the exit between them, so
  // that a grandchild which keeps a stream open does not hold up the return.
  const std::int64_t deadline = options.limitMs > 0 ? SteadyMs() + options.limitMs : 0;
  bool outOpen = child.OutputFd() >= 0;
  bool errOpen = child.ErrorsFd() >= 0;
  bool exited = false;
  std::int64_t drainUntil = 0;
  while (true) {
    if (!exited && child.WaitFor(0) != WaitResult::TimedOut) {
      exited = true;
      result.exitCode = child.ExitStatus().value_or(-1);
      // What is already written is still collected, for a short while.
      drainUntil = SteadyMs() + kDrainMs;
    }
    int waitMs = exited ? 0 : kSliceMs;
    if (!exited && deadline > 0) {
      const std::int64_t left = deadline - SteadyMs();
      if (left <= 0) {
        result.timedOut = true;
        child.KillAndReap();
        return true;
      }
      if (left < waitMs) waitMs = static_cast<int>(left);
    }
    pollfd fds[2] = {{outOpen ? child.OutputFd() : -1, POLLIN, 0},
                     {errOpen ? child.ErrorsFd() : -1, POLLIN, 0}};
    const int ready = (outOpen || errOpen) ? poll(fds, 2, waitMs) : 0;
    if (ready > 0) {
      if (outOpen && fds[0].revents != 0) outOpen = Drain(child.OutputFd(), result.output);
      if (errOpen && fds[1].revents != 0) errOpen = Drain(child.ErrorsFd(), result.errors);
      if (!exited || SteadyMs() < drainUntil) continue;
    }
    if (exited) return true;
    if (!outOpen && !errOpen) child.WaitFor(static_cast<unsigned>(waitMs));
  }
}

}  // namespace vornel
