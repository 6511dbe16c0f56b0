#pragma once
// The five commands that set up and undo the ".htm" association. Each writes
// its batch file and runs it hidden under the front end's run control; what
// goes wrong is said in the front end's log. Each returns the line that says
// what it did (or, when it had nothing to do, why not), for the window to
// show; empty when it failed, its error line being in the log already.

#include <string>

#include "process/run_control.h"

namespace vornel {

std::string RegisterOwnFileType(RunControl& control, LogSink& log);      // (1) our own file type
std::string SaveHtmAssociation(RunControl& control, LogSink& log);       // (2) save the old association
// (3) ".htm" opens with our type. With no association saved yet it saves
// the current one first, as (2) does: else skipping (2) would lose the
// user's own for good, and (4) would have nothing to bring back.
std::string AssociateHtmWithOwnType(RunControl& control, LogSink& log);
std::string RestoreHtmAssociation(RunControl& control, LogSink& log);    // (4) restore the saved association
std::string ResetHtmAssociation(RunControl& control, LogSink& log);      // reset to the system's type

// (1) for the executable in programFolder (with its trailing separator)
// instead of the running one's folder.
std::string RegisterOwnFileType(RunControl& control, LogSink& log, const std::string& programFolder);

// How long each association batch may run.
inline constexpr int kAssociationLimitSeconds = 10;

}  // namespace vornel
