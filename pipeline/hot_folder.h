#pragma once
// Runs driven to their end on the caller's thread, for the headless runner
// and the tests: a step, then a pause until the next turn (woken early by
// news of the folder or of a hand-off). The window drives a HotFolderRun
// from its timer instead.

#include <functional>
#include <string>

#include "pipeline/engine_runner.h"
#include "pipeline/front_end.h"
#include "pipeline/hot_folder_run.h"
#include "pipeline/workspace.h"

namespace vornel {

// Called between two turns of a run: a caller's own look (a stop signal, a
// test's engine that hands a page over late).
using BetweenTurns = std::function<void()>;

// Drives the run until it is over.
void DriveToEnd(HotFolderRun& run, const BetweenTurns& betweenTurns = {});

// One pass over folder without holding the program folder: each image not
// handled yet in this run, once it is whole, goes through the engine; its
// page, handed over in the workspace's hand-off file, becomes its text.
// What the pass handled is kept in memory.
void ScanHotFolder(FrontEnd& frontEnd, RunMemory& memory, const Workspace& workspace, EngineRunner& engine,
                   const std::string& folder, const BetweenTurns& betweenTurns = {});

// Run modes. An error raised inside a pass ends the run (the start buttons
// come back) and is raised on to the caller.
void RunOnce(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
             const BetweenTurns& betweenTurns = {});
void RunLoop(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
             const BetweenTurns& betweenTurns = {});
void RequestStop(FrontEnd& frontEnd);

}  // namespace vornel
