#pragma once
// A run over the hot folder, driven in steps: each step does what is due
// and says when the run next needs a turn. The window drives it from a
// timer, the headless runner and the tests from a loop on their own thread
// (hot_folder.h); nothing here dispatches a front end's events.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/engine_runner.h"
#include "pipeline/engine_runs.h"
#include "pipeline/front_end.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/run_memory.h"
#include "pipeline/workspace.h"
#include "platform/run_lock.h"

namespace vornel {

namespace pipeline_detail {
class EnginePass;
struct Run;
}  // namespace pipeline_detail

enum class RunMode {
  Once,  // one pass over the images there now, each once it is whole
  Loop,  // pass after pass until a stop
};

// One pass over a folder: the images there now, each taken once it is
// whole. Steps as the run does.
class FolderPass {
 public:
  FolderPass(const pipeline_detail::Run& run, std::string folder, FolderWatchFactory makeWatch);
  ~FolderPass();
  FolderPass(const FolderPass&) = delete;
  FolderPass& operator=(const FolderPass&) = delete;

  // Empty once the pass is over.
  std::optional<unsigned> Step();
  // Sleeps up to milliseconds, waking early on news of the folder or of a
  // hand-off.
  void Pause(unsigned milliseconds);

 private:
  enum class Phase { List, WaitWhole, Handle, Over };
  const pipeline_detail::Run& run_;
  std::string folder_;
  HotFolderWatch watch_;
  Phase phase_ = Phase::List;
  std::unique_ptr<pipeline_detail::EnginePass> pass_;
};

// A run of the program: it holds the program folder (two copies there would
// take each other's pages), ends what an earlier run left running, tells the
// front end that it started, and, when it is over or destroyed (also through
// an error), that it finished.
class HotFolderRun {
 public:
  // Raises the error that keeps the run from starting (another copy holds
  // the program folder).
  HotFolderRun(FrontEnd& frontEnd, Workspace workspace, EngineRunner& engine, RunMode mode,
               FolderWatchFactory makeWatch = WatchWithSystemNotices);
  ~HotFolderRun();
  HotFolderRun(const HotFolderRun&) = delete;
  HotFolderRun& operator=(const HotFolderRun&) = delete;

  // Does what is due now. Returns how long until the run needs its next
  // turn; empty once it is over. An error raised in a step ends the run:
  // the caller destroys it.
  std::optional<unsigned> Step();
  // For a caller that drives the run on its own thread: sleeps up to
  // milliseconds, waking early on news of the hot folder or of a hand-off.
  void Pause(unsigned milliseconds);

 private:
  std::optional<unsigned> LoopStep();
  // The run's pass has nothing queued: what it put off waits with the
  // watch, and the folder is listed again when the watch says so.
  void FeedPass(const std::string& folder);
  // The waiting images are those the pass put off.
  void KeepWaiting(const ImageList& putOff);

  FrontEnd& frontEnd_;
  Workspace workspace_;
  RunMode mode_;
  FolderWatchFactory makeWatch_;
  RunLock lock_;
  RunMemory memory_;
  std::unique_ptr<EngineRuns> engineRuns_;
  std::unique_ptr<pipeline_detail::Run> run_;
  bool over_ = false;
  // Once.
  std::unique_ptr<FolderPass> once_;
  // Loop.
  HotFolderWatch watch_;
  std::unique_ptr<pipeline_detail::EnginePass> pass_;
};

}  // namespace vornel
