#pragma once
// The hot-folder pass and the run modes.

#include <string>

#include "settings/front_end.h"

namespace vornel {

void ScanHotFolder(FrontEnd& frontEnd, const std::string& folder);
void WaitForFile(FrontEnd& frontEnd, const std::string& path, const std::string& message,
                 int limitSeconds);

// Run modes. An error raised inside a pass ends the run (the start buttons
// come back) and is raised on to the caller.
void RunOnce(FrontEnd& frontEnd);
void RunLoop(FrontEnd& frontEnd);
void RequestStop(FrontEnd& frontEnd);

}  // namespace vornel
