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

bool RunHidden(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds) {
  HiddenRunOutcome outcome;
  return RunHidden(frontEnd, commandLine, limitSeconds, outcome);
}

bool RunHidden(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds,
               HiddenRunOutcome& outcome) {
  outcome = {};
  ChildProcess process;
  {
    const Settings& settings = frontEnd.CurrentSettings();
    // A user name of blanks counts as filled in; nothing is trimmed.
    if (!settings.otherAccountUser.empty()) {
      if (!LogonApiCreateProcess(settings.otherAccountUser, settings.otherAccountDomain,
                                 settings.otherAccountPassword, commandLine, process))
        return false;
    } else {
      std::string error;
      if (!process.Start(commandLine, error)) return false;
    }
  }

  outcome.sessionId = process.Pid();
  const std::uint32_t start = TickCount();
  // Seconds times 1000 as a 32-bit signed number, wrapping as that type does.
  const auto limit = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(limitSeconds) * 1000));
  auto elapsed = [start] { return static_cast<std::uint32_t>(TickCount() - start); };

  while (process.WaitFor(kWaitSliceMs) == WaitResult::TimedOut) {
    if (Reached(elapsed(), limit) || frontEnd.CurrentRun().stopRequested) break;
    frontEnd.DispatchEvents();
  }

  bool result = true;
  if (Passed(elapsed(), limit) && process.WaitFor(kWaitSliceMs) == WaitResult::TimedOut) {
    // The whole session, not only the shell: an engine the batch started
    // would otherwise go on and hand its page to a later image. Whether that
    // works is not checked.
    KillProcessSession(process.Pid());
    frontEnd.AddLog("Terminate Process " + commandLine);
    result = false;
    process.WaitFor(kKilledReapMs);
  }
  outcome.exitStatus = process.ExitStatus();
  return result;
}

}  // namespace vornel
