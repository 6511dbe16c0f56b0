#pragma once
// Runs a command line hidden (no terminal, own session) as the current user or
// as another account; waits in 200 ms slices, calling a wait hook after each
// one (it dispatches the front end's waiting events and says whether a stop
// was requested), and kills a process that outlives its limit together with
// everything it started, so that nothing it left behind can hand over a page
// later. Saying so in the log is the caller's part.

#include <functional>
#include <optional>
#include <string>

namespace vornel {

// The account a command runs as; an empty user name (blanks count as a name:
// nothing is trimmed) runs it as the current user.
struct HiddenRunAccount {
  std::string user;
  std::string domain;
  std::string password;
};

// Called after every wait slice in which the command has not ended; true
// stops the wait and leaves the command running.
using HiddenRunWaitHook = std::function<bool()>;

// How a run ended.
enum class HiddenRunEnd {
  NotStarted,     // the logon or the start failed
  Ended,          // the command ended by itself
  LeftRunning,    // a stop was requested; the command runs on
  KilledAtLimit,  // it outlived its limit and was killed with its session
};

struct HiddenRunOutcome {
  HiddenRunEnd end = HiddenRunEnd::NotStarted;
  std::optional<int> exitStatus;  // set when the command ended by itself
  int sessionId = 0;              // holds the command and what it started; 0 if none
  std::string startError;         // why it could not be started, in the system's words
  // True when the command was started and not killed at its limit.
  bool Succeeded() const { return end == HiddenRunEnd::Ended || end == HiddenRunEnd::LeftRunning; }
};

// A limit of 0 or less ends the wait after the first slice; the limit counts
// seconds on the program's clock (platform/clock.h), wrapping as a 32-bit
// tick counter does.
HiddenRunOutcome RunHidden(const std::string& commandLine, int limitSeconds,
                           const HiddenRunAccount& account, const HiddenRunWaitHook& waitHook);

}  // namespace vornel
