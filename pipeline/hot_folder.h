#pragma once
// The hot-folder pass and the run modes.

#include <functional>
#include <string>

#include "pipeline/engine_runner.h"
#include "pipeline/workspace.h"
#include "pipeline/front_end.h"

namespace vornel {

// One pass over folder: each image not handled yet in this run, once it is
// whole, goes through the engine; its page, handed over in the workspace's
// hand-off file, becomes its text.
void ScanHotFolder(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
                   const std::string& folder);
// Returns when the file exists, the limit has passed, a stop is requested or
// giveUp (asked at every poll) says that nothing more can come.
void WaitForFile(FrontEnd& frontEnd, const std::string& path, const std::string& message,
                 int limitSeconds, const std::function<bool()>& giveUp = {});

// Run modes. An error raised inside a pass ends the run (the start buttons
// come back) and is raised on to the caller.
void RunOnce(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine);
void RunLoop(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine);
void RequestStop(FrontEnd& frontEnd);

}  // namespace vornel
