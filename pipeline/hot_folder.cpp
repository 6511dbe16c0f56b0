#include "pipeline/hot_folder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/ascii.h"
#include "files/find_files.h"
#include "files/raised_error.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/engine_runs.h"
#include "pipeline/image_listing.h"
#include "pipeline/image_steps.h"
#include "pipeline/own_files.h"
#include "pipeline/one_at_a_time.h"
#include "pipeline/slot_pass.h"
#include "pipeline/workspace.h"
#include "platform/atomic_write.h"
#include "platform/clock.h"
#include "platform/folder_watch.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/run_lock.h"

namespace vornel {

// The passes' own steps: image_steps.h, one_at_a_time.h, slot_pass.h.
using namespace pipeline_detail;

namespace {

constexpr unsigned kLoopPauseMs = 100;
// A pass over this many images gives the memory it freed back.
constexpr std::size_t kLargePass = 10000;

// Hands the images that are whole to the engine, in order; returns those
// that are still being written (or settling), for a later pass.
ImageList HandleWholeImages(const Run& run, const std::string& folder, const ImageList& images,
                            HotFolderWatch& watch) {
  FrontEnd& frontEnd = run.frontEnd;
  // A single image goes alone, as with one slot: all cores are its own.
  if (const int slots = SlotsForPass(frontEnd.CurrentSettings()); slots > 1 && images.Size() > 1) {
    SlotPass pass(run, folder, watch, slots);
    if (pass.Ready()) return pass.HandleWholeImages(images);
  }
  const int limitSeconds = frontEnd.CurrentSettings().limitSeconds;
  ImageList notWhole(images.Folder());
  for (std::size_t at = 0; at < images.Size(); ++at) {
    const std::string imagePath = images.Path(at);
    HandedImage image{imagePath, {}, {}};
    const Turn turn = TurnOf(frontEnd, watch, image);
    if (turn == Turn::NotWhole) notWhole.Add(imagePath);
    if (turn != Turn::Take) continue;
    HandleImage(run, folder, std::move(image), limitSeconds);
    if (WaitsForRetry(frontEnd, imagePath)) notWhole.Add(imagePath);
    watch.Forget(imagePath);
    // What happened in the folder meanwhile counts for the next image.
    watch.ApplyNews();
    if (frontEnd.CurrentRun().stopRequested) {
      for (std::size_t rest = at + 1; rest < images.Size(); ++rest) notWhole.Add(images.Name(rest));
      return notWhole;
    }
    frontEnd.DispatchEvents();
  }
  return notWhole;
}

// A hot folder that is the engine's temporary folder is said once a run:
// the engine's files never become scans, as each engine run writes into a
// folder of its own inside it (or, with page folders of its own, its pages
// go once taken).
void NameEngineFolderAsHotFolder(const Run& run, const std::string& folder) {
  const std::optional<std::string> real = CanonicalPath(folder);
  if (!real) return;
  const std::vector<std::string> engineFolders = EnginePageFolders(run.frontEnd.CurrentSettings());
  if (std::find(engineFolders.begin(), engineFolders.end(), *real) == engineFolders.end()) return;
  if (!run.frontEnd.CurrentRun().hotFoldersNamedAsEngines.insert(*real).second) return;
  run.frontEnd.AddLog("Ошибка , горячая папка " + folder +
                      " - временная папка программы распознавания: её страницы и рисунки не берутся как сканы");
}

// One pass of the loop. The folder is listed only when the watch lost
// track or the rescan time has come; news of images has only those images
// looked at; and the pass takes the images waiting from earlier looks that
// are whole now.
void LoopPass(const Run& run, const std::string& folder, HotFolderWatch& watch) {
  RemoveStaleHandOff(run.workspace);
  NameEngineFolderAsHotFolder(run, folder);
  LookForImages(run.frontEnd, folder, watch);
  if (watch.Waiting().Empty()) return;
  const std::size_t waiting = watch.Waiting().Size();
  run.frontEnd.CurrentRun().processedImages.Reserve(waiting, watch.Waiting().NameBytes());
  watch.KeepWaiting(HandleWholeImages(run, folder, watch.Waiting(), watch));
  // A large pass leaves its listing's memory with the process otherwise.
  if (waiting >= kLargePass) ReleaseFreeMemory();
}


// The run's hold on the program folder: two copies running there would share
// the hand-off and batch files and take each other's pages. A copy that
// finds the folder taken raises the error before its run starts.
void TakeProgramFolder(RunLock& lock, const Workspace& workspace) {
  const std::string& path = workspace.runLockFile;
  int holder = 0;
  std::string error;
  switch (lock.Take(path, holder, error)) {
    case RunLock::Result::Taken:
      return;
    case RunLock::Result::HeldElsewhere:
      throw RaisedError("Ошибка , в папке программы " + workspace.ownFilesFolder +
                        " уже работает другая копия" +
                        (holder > 0 ? " (процесс " + std::to_string(holder) + ")" : std::string()) +
                        ", этот запуск не начат");
    case RunLock::Result::Failed:
      throw RaisedError("Ошибка , не могу создать " + path + ": " + error);
  }
}

// A writer killed while it wrote (a text, the batch or the settings) leaves
// its temporary file behind; a run removes those whose writer is gone from
// the folders it writes in.
void RemoveLeftovers(const std::string& hotFolder, const Workspace& workspace) {
  std::vector<std::string> folders = {hotFolder, workspace.ownFilesFolder,
                                      FolderPart(workspace.handOffFile)};
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (folders[i].empty() || std::find(folders.begin(), folders.begin() + i, folders[i]) !=
                                  folders.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    RemoveLeftoverTemporaryFiles(folders[i]);
  }
}

std::string EngineRecordFile(const Workspace& workspace) {
  return FolderPart(workspace.runLockFile) + kEngineRecordFileName;
}

// The engines of a run, ended with it when its stop ends the program.
class RunEngines {
 public:
  RunEngines(FrontEnd& frontEnd, const Workspace& workspace)
      : frontEnd_(frontEnd), engineRuns_(EngineRecordFile(workspace), frontEnd) {}
  ~RunEngines() {
    if (frontEnd_.CurrentRun().endEnginesAtStop) engineRuns_.EndAll();
  }
  RunEngines(const RunEngines&) = delete;
  RunEngines& operator=(const RunEngines&) = delete;
  EngineRuns& Runs() { return engineRuns_; }

 private:
  FrontEnd& frontEnd_;
  EngineRuns engineRuns_;
};

// Holds the program folder for the run, ends what an earlier run left
// running, and enables the start buttons again when it ends, also through
// an error.
class RunGuard {
 public:
  RunGuard(FrontEnd& frontEnd, const Workspace& workspace) : frontEnd_(frontEnd) {
    TakeProgramFolder(lock_, workspace);
    RemoveLeftovers(frontEnd.CurrentSettings().hotFolder, workspace);
    frontEnd_.RunStarted();
    frontEnd_.CurrentRun().processedImages.Clear();
    frontEnd_.CurrentRun().pageFoldersNamed.clear();
    frontEnd_.CurrentRun().textNotWritten.clear();
    frontEnd_.CurrentRun().hotFoldersNamedAsEngines.clear();
    frontEnd_.CurrentRun().stopRequested = false;
    engines_.emplace(frontEnd, workspace);
  }
  ~RunGuard() {
    engines_.reset();
    frontEnd_.RunFinished();
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  EngineRuns& Engines() { return engines_->Runs(); }

 private:
  RunLock lock_;
  FrontEnd& frontEnd_;
  std::optional<RunEngines> engines_;
};

}  // namespace

namespace {

void ScanFolder(const Run& run, const std::string& folder) {
  FrontEnd& frontEnd = run.frontEnd;
  RemoveStaleHandOff(run.workspace);
  NameEngineFolderAsHotFolder(run, folder);
  HotFolderWatch watch;
  watch.Refresh(frontEnd, folder, TickCount());
  watch.Listed(ListImagesToHandle(frontEnd, folder, watch), TickCount());
  const ImageList& images = watch.Waiting();

  // One pass takes the images listed now, each once it is whole: the pass
  // waits until no listed image is still being written (or settling).
  for (;;) {
    watch.ApplyNews();
    bool allWhole = true;
    for (std::size_t at = 0; at < images.Size(); ++at) {
      const std::string imagePath = images.Path(at);
      if (!watch.IsWhole(imagePath, SettleMs(frontEnd), TickCount()) && FileExists(imagePath)) {
        allWhole = false;
      }
    }
    if (allWhole) break;
    if (frontEnd.CurrentRun().stopRequested) return;
    frontEnd.DispatchEvents();
    watch.Pause(kWaitPollMs);
  }
  HandleWholeImages(run, folder, images, watch);
}

}  // namespace

void ScanHotFolder(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
                   const std::string& folder) {
  RunEngines engines(frontEnd, workspace);
  ScanFolder({frontEnd, workspace, engine, engines.Runs()}, folder);
}

void WaitForFile(FrontEnd& frontEnd, const std::string& path, const std::string& message,
                 int limitSeconds, const std::function<bool()>& giveUp) {
  const std::uint32_t start = TickCount();
  // Wakes as soon as something changes beside the file, not only at the
  // next tick; the ticks still come for the status line and the window.
  const std::string folder = FolderPart(path);
  SystemFolderWatch watch(folder.empty() ? std::string(".") : folder);
  while (!FileExists(path)) {
    if (LimitReached(TickCount() - start, limitSeconds)) return;
    if (frontEnd.CurrentRun().stopRequested) return;
    if (giveUp && giveUp()) return;
    const std::uint32_t seconds = (TickCount() - start) / 1000;
    frontEnd.SetStatus(std::to_string(seconds) + " " + message);
    frontEnd.DispatchEvents();
    if (watch.Active()) {
      SleepMsOrWake(kWaitPollMs, watch);
      watch.TakeNews();
    } else {
      SleepMs(kWaitPollMs);
    }
  }
}

namespace {

// An empty engine command would run an empty batch for every image, each
// then waiting for a page nothing writes: the run says so once and touches
// no image.
bool EngineCommandGiven(FrontEnd& frontEnd) {
  const std::string& command = frontEnd.CurrentSettings().engineCommand;
  if (command.find_first_not_of(" \t") != std::string::npos) return true;
  frontEnd.AddLog("Ошибка , программа распознавания не задана: команда (EditCmdFR) пуста, файлы не обработаны");
  return false;
}

}  // namespace

void RunOnce(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine) {
  RunGuard guard(frontEnd, workspace);
  if (!EngineCommandGiven(frontEnd)) return;
  ScanFolder({frontEnd, workspace, engine, guard.Engines()}, frontEnd.CurrentSettings().hotFolder);
}

void RunLoop(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine) {
  RunGuard guard(frontEnd, workspace);
  if (!EngineCommandGiven(frontEnd)) return;
  HotFolderWatch watch;
  while (!frontEnd.CurrentRun().stopRequested) {
    // The folder is read anew for every pass: an edit takes effect at once.
    LoopPass({frontEnd, workspace, engine, guard.Engines()}, frontEnd.CurrentSettings().hotFolder, watch);
    frontEnd.DispatchEvents();
    // Wakes early when an image in the folder changes; no pause at all when
    // an image arrived during the pass.
    if (!watch.ImageNewsSinceRefresh()) watch.Pause(kLoopPauseMs);
  }
}

void RequestStop(FrontEnd& frontEnd) { frontEnd.CurrentRun().stopRequested = true; }

}  // namespace vornel
