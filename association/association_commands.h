#pragma once
// The five commands that set up and undo the ".htm" association. Each writes
// its batch file and runs it hidden under the front end's run control; what
// goes wrong is said in the front end's log.

#include <string>

#include "process/run_control.h"

namespace vornel {

void RegisterOwnFileType(RunControl& control, LogSink& log);      // (1) our own file type
void SaveHtmAssociation(RunControl& control, LogSink& log);       // (2) save the old association
void AssociateHtmWithOwnType(RunControl& control, LogSink& log);  // (3) ".htm" opens with our type
void RestoreHtmAssociation(RunControl& control, LogSink& log);    // (4) restore the saved association
void ResetHtmAssociation(RunControl& control, LogSink& log);      // reset to the system's type

// (1) for the executable in programFolder (with its trailing separator)
// instead of the running one's folder.
void RegisterOwnFileType(RunControl& control, LogSink& log, const std::string& programFolder);

// How long each association batch may run.
inline constexpr int kAssociationLimitSeconds = 10;

}  // namespace vornel
