#include "pipeline/hot_folder.h"

#include <optional>

#include "pipeline/engine_runs.h"
#include "pipeline/image_steps.h"
#include "pipeline/own_files.h"
#include "platform/path_parts.h"

namespace vornel {

void DriveToEnd(HotFolderRun& run, const BetweenTurns& betweenTurns) {
  while (const std::optional<unsigned> next = run.Step()) {
    if (*next > 0) run.Pause(*next);
    if (betweenTurns) betweenTurns();
  }
}

void ScanHotFolder(FrontEnd& frontEnd, RunMemory& memory, const Workspace& workspace, EngineRunner& engine,
                   const std::string& folder, const BetweenTurns& betweenTurns) {
  EngineRuns engineRuns(FolderPart(workspace.runLockFile) + kEngineRecordFileName, frontEnd);
  const pipeline_detail::Run run{frontEnd, memory, workspace, engine, engineRuns};
  FolderPass pass(run, folder, WatchWithSystemNotices);
  while (const std::optional<unsigned> next = pass.Step()) {
    if (*next > 0) pass.Pause(*next);
    if (betweenTurns) betweenTurns();
  }
  if (frontEnd.CurrentRun().endEnginesAtStop) engineRuns.EndAll();
}

void RunOnce(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
             const BetweenTurns& betweenTurns) {
  HotFolderRun run(frontEnd, workspace, engine, RunMode::Once);
  DriveToEnd(run, betweenTurns);
}

void RunLoop(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
             const BetweenTurns& betweenTurns) {
  HotFolderRun run(frontEnd, workspace, engine, RunMode::Loop);
  DriveToEnd(run, betweenTurns);
}

void RequestStop(FrontEnd& frontEnd) { frontEnd.CurrentRun().stopRequested = true; }

}  // namespace vornel
