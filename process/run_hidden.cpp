#include "process/run_hidden.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/process.h"
#include "process/logon_api.h"

namespace vornel {
namespace {

// One wait on the process; between two of them the front end's events run.
constexpr unsigned kWaitSliceMs = 200;
// How long a killed process is given to vanish before it is left to the
// background reaper.
constexpr unsigned kKilledReapMs = 2000;

// Elapsed time against the limit as whole numbers: the limit is signed, so a
// negative limit is below every elapsed time.
bool Reached(std::uint32_t elapsed, std::int32_t limit) {
  return static_cast<std::int64_t>(elapsed) >= limit;
}
bool Passed(std::uint32_t elapsed, std::int32_t limit) {
  return static_cast<std::int64_t>(elapsed) > limit;
}

}  // namespace

HiddenRunOutcome RunHidden(const std::string& commandLine, int limitSeconds,
                           const HiddenRunAccount& account, const HiddenRunWaitHook& waitHook) {
  HiddenRunOutcome outcome;
  ChildProcess process;
  if (!account.user.empty()) {
    if (!LogonApiCreateProcess(account.user, account.domain, account.password, commandLine, process)) {
      outcome.startError = LogonApiLastErrorText();
      return outcome;
    }
  } else if (!process.Start(commandLine, outcome.startError)) {
    return outcome;
  }

  outcome.sessionId = process.Pid();
  const std::uint32_t start = TickCount();
  // Seconds times 1000 as a 32-bit signed number, wrapping as that type does.
  const auto limit = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(limitSeconds) * 1000));
  auto elapsed = [start] { return static_cast<std::uint32_t>(TickCount() - start); };

  outcome.end = HiddenRunEnd::Ended;
  while (process.WaitFor(kWaitSliceMs) == WaitResult::TimedOut) {
    if (Reached(elapsed(), limit)) break;
    if (waitHook && waitHook()) {
      outcome.end = HiddenRunEnd::LeftRunning;
      break;
    }
  }

  if (Passed(elapsed(), limit) && process.WaitFor(kWaitSliceMs) == WaitResult::TimedOut) {
    // The whole session, not only the shell: an engine the batch started
    // would otherwise go on and hand its page to a later image. Whether that
    // works is not checked.
    KillProcessSession(process.Pid());
    outcome.end = HiddenRunEnd::KilledAtLimit;
    process.WaitFor(kKilledReapMs);
  } else if (outcome.end == HiddenRunEnd::LeftRunning && process.WaitFor(0) == WaitResult::Ended) {
    outcome.end = HiddenRunEnd::Ended;
  }
  outcome.exitStatus = process.ExitStatus();
  return outcome;
}

}  // namespace vornel
