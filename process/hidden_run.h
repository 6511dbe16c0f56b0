#pragma once
// Runs a command line hidden (no terminal, own session) as the current user or
// as the account the run control names; waits in 200 ms slices, seeing the front end's STOP and
// dispatching its waiting events after each one, and kills a process that
// outlives its limit together with everything it started, so that nothing it
// left behind can hand over a page later. A kill at the limit is logged as
// "Terminate Process " + command line.

#include <optional>
#include <string>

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

}  // namespace vornel
