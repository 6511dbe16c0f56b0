#pragma once
// Runs a command line hidden (no terminal, own session) as the current user or,
// when the other account's user name is filled in, as that account; waits in
// 200 ms slices that dispatch the front end's waiting events, honours a stop
// request and kills a process that outlives its limit ("Terminate Process " +
// command line), together with everything it started, so that nothing it left
// behind can hand over a page later.

#include <optional>
#include <string>

#include "settings/front_end.h"

namespace vornel {

// True if the process was started and ended by itself or was left running
// because of a stop request; false if it could not be started or was killed
// at its limit.
bool RunHidden(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds);

// What the caller may want to know about a run besides its result.
struct HiddenRunOutcome {
  std::optional<int> exitStatus;  // set when the command ended by itself
  int sessionId = 0;              // holds the command and what it started; 0 if none
};
bool RunHidden(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds,
               HiddenRunOutcome& outcome);

}  // namespace vornel
