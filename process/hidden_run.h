#pragma once
// Runs a command line hidden (no terminal, own session) as the current user or
// as the account the run control names; waits in 200 ms slices, seeing the front end's STOP and
// dispatching its waiting events after each one, and kills a process that
// outlives its limit together with everything it started, so that nothing it
// left behind can hand over a page later. A kill at the limit is logged as
// "Terminate Process " + command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

#include "process/run_control.h"

namespace vornel {

// The longest user name, domain, password or command line, in UTF-16 units,
// that a start under another account takes (the system's logon limit); a
// longer one is passed as empty, never shortened, and an empty command line
// starts nothing.
inline constexpr std::size_t kLogonValueMaxUnits = 512;

// How a run ended.
enum class HiddenRunEnd {
  CouldNotStart,  // the logon or the start failed: startError says why
  Ended,          // the command ended by itself
  LeftRunning,    // a stop was requested; the command runs on
  KilledAtLimit,  // it outlived its limit and was killed with its session
};

struct HiddenRunOutcome {
  HiddenRunEnd end = HiddenRunEnd::CouldNotStart;
  std::optional<int> exitStatus;  // set when the command ended by itself
  int sessionId = 0;              // holds the command and what it started; 0 if none
  std::string startError;         // why it could not be started, in the system's words
  // True when the command was started and not killed at its limit.
  bool Succeeded() const { return end == HiddenRunEnd::Ended || end == HiddenRunEnd::LeftRunning; }
};

// A limit of 0 or less ends the wait after the first slice; the limit counts
// seconds on the program's clock (platform/clock.h), wrapping as a 32-bit
// tick counter does. STOP is looked at before the waiting events run, so a
// stop pressed during a dispatch is seen after the next slice. Only a kill at
// the limit is logged; why a start failed is the caller's to say.
HiddenRunOutcome RunHidden(const std::string& commandLine, int limitSeconds, RunControl& control,
                           LogSink& log);

// One hidden run that its caller looks at now and then instead of waiting
// for it, so that several run at once: the same start, limit and kill as
// RunHidden.
class HiddenRun {
 public:
  // Starts the command line as the account (an empty user name: the current
  // user). The environment edits ("NAME=value") reach a start as the current
  // user; a start as another account gets that account's own environment.
  // False with a reason when nothing was started.
  bool Start(const std::string& commandLine, const std::vector<std::string>& environment,
             int limitSeconds, const HiddenRunAccount& account, std::string& error);
  // Looks at the run without waiting: empty while it runs within its limit
  // and no stop is requested; else how it ended. A run past its limit is
  // killed with its session and "Terminate Process " + command line logged.
  std::optional<HiddenRunOutcome> Poll(bool stopRequested, LogSink& log);
  int SessionId() const { return process_.Pid(); }

 private:
  ChildProcess process_;
  std::string commandLine_;
  std::uint32_t start_ = 0;
  std::int32_t limitMs_ = 0;
};

}  // namespace vornel
