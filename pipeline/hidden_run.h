#pragma once
// RunHidden for the front end: the command runs as the account the settings
// name (or as the current user), the front end's events are dispatched and its
// STOP honoured while it runs, and a command killed at its limit is logged as
// "Terminate Process " + command line.

#include <string>

#include "process/run_hidden.h"
#include "settings/front_end.h"

namespace vornel {

// True if the command was started and ended by itself or was left running
// because of a stop request; false if it could not be started or was killed
// at its limit. outcome, when given, gets the rest of what is known.
bool RunHiddenFor(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds,
                  HiddenRunOutcome* outcome = nullptr);

}  // namespace vornel
