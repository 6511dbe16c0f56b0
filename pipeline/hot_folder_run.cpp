#include "pipeline/hot_folder_run.h"

#include <algorithm>
#include <utility>

#include "files/raised_error.h"
#include "pipeline/engine_pass.h"
#include "pipeline/image_listing.h"
#include "pipeline/image_steps.h"
#include "pipeline/own_files.h"
#include "platform/atomic_write.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/path_parts.h"
#include "platform/paths.h"

namespace vornel {

using namespace pipeline_detail;

namespace {

// How long a loop rests when nothing is due and no news woke it.
constexpr unsigned kLoopPauseMs = 100;
// A pass over this many images gives the memory it freed back.
constexpr std::size_t kLargePass = 10000;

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
  std::vector<std::string> folders = {hotFolder, workspace.ownFilesFolder, FolderPart(workspace.handOffFile)};
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (folders[i].empty() ||
        std::find(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i), folders[i]) !=
            folders.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    RemoveLeftoverTemporaryFiles(folders[i]);
  }
}

std::string EngineRecordFile(const Workspace& workspace) {
  return FolderPart(workspace.runLockFile) + kEngineRecordFileName;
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
  if (!run.memory.hotFoldersNamedAsEngines.insert(*real).second) return;
  run.frontEnd.AddLog("Ошибка , горячая папка " + folder +
                      " - временная папка программы распознавания: её страницы и рисунки не берутся как сканы");
}

// An empty engine command would run an empty batch for every image, each
// then waiting for a page nothing writes: the run says so once and touches
// no image.
bool EngineCommandGiven(FrontEnd& frontEnd) {
  const std::string& command = frontEnd.CurrentSettings().engineCommand;
  if (command.find_first_not_of(" \t") != std::string::npos) return true;
  frontEnd.AddLog("Ошибка , программа распознавания не задана: команда (EditCmdFR) пуста, файлы не обработаны");
  return false;
}

// Sleeps up to milliseconds, waking early on news of a hand-off where the
// system gives notices.
void PauseFor(unsigned milliseconds, WakeSource* handOffNews) {
  if (handOffNews) {
    SleepMsOrWake(milliseconds, *handOffNews);
  } else {
    SleepMs(milliseconds);
  }
}

}  // namespace

// One pass over a folder.

FolderPass::FolderPass(const Run& run, std::string folder, FolderWatchFactory makeWatch)
    : run_(run), folder_(std::move(folder)), watch_(std::move(makeWatch)) {}

FolderPass::~FolderPass() = default;

std::optional<unsigned> FolderPass::Step() {
  FrontEnd& frontEnd = run_.frontEnd;
  switch (phase_) {
    case Phase::List:
      RemoveStaleHandOff(run_.workspace);
      NameEngineFolderAsHotFolder(run_, folder_);
      watch_.Refresh(frontEnd, folder_, TickCount());
      watch_.Listed(ListImagesToHandle(run_.memory.processedImages, folder_, watch_), TickCount());
      phase_ = Phase::WaitWhole;
      [[fallthrough]];
    case Phase::WaitWhole: {
      // The pass takes the images listed now, each once it is whole: it
      // waits until no listed image is still being written (or settling).
      watch_.ApplyNews();
      // Every image is looked at, so that their settle times run together.
      const ImageList& images = watch_.Waiting();
      bool allWhole = true;
      for (std::size_t at = 0; at < images.Size(); ++at) {
        const std::string imagePath = images.Path(at);
        if (!watch_.IsWhole(imagePath, SettleMs(frontEnd), TickCount()) && FileExists(imagePath)) allWhole = false;
      }
      if (!allWhole) {
        if (frontEnd.CurrentRun().stopRequested) {
          phase_ = Phase::Over;
          return std::nullopt;
        }
        return kWaitPollMs;
      }
      run_.memory.processedImages.Reserve(images.Size(), images.NameBytes());
      pass_ = std::make_unique<EnginePass>(run_, watch_);
      pass_->Add(folder_, images);
      phase_ = Phase::Handle;
      [[fallthrough]];
    }
    case Phase::Handle:
      if (const std::optional<unsigned> next = pass_->Step()) return next;
      pass_.reset();
      phase_ = Phase::Over;
      return std::nullopt;
    case Phase::Over:
      return std::nullopt;
  }
  return std::nullopt;
}

void FolderPass::Pause(unsigned milliseconds) {
  if (pass_) {
    PauseFor(milliseconds, pass_->HandOffNews());
  } else {
    watch_.Pause(milliseconds);
  }
}

// The run.

HotFolderRun::HotFolderRun(FrontEnd& frontEnd, Workspace workspace, EngineRunner& engine, RunMode mode,
                           FolderWatchFactory makeWatch)
    : frontEnd_(frontEnd), workspace_(std::move(workspace)), mode_(mode), makeWatch_(makeWatch), watch_(makeWatch) {
  TakeProgramFolder(lock_, workspace_);
  RemoveLeftovers(frontEnd.CurrentSettings().hotFolder, workspace_);
  frontEnd_.RunStarted();
  try {
    frontEnd_.CurrentRun().stopRequested = false;
    engineRuns_ = std::make_unique<EngineRuns>(EngineRecordFile(workspace_), frontEnd_);
    run_ = std::make_unique<Run>(Run{frontEnd_, memory_, workspace_, engine, *engineRuns_});
    over_ = !EngineCommandGiven(frontEnd_);
  } catch (...) {
    frontEnd_.RunFinished();
    throw;
  }
}

HotFolderRun::~HotFolderRun() {
  pass_.reset();
  once_.reset();
  // The program ends with the run: so do its engines.
  if (frontEnd_.CurrentRun().endEnginesAtStop) engineRuns_->EndAll();
  engineRuns_.reset();
  frontEnd_.RunFinished();
}

std::optional<unsigned> HotFolderRun::Step() {
  if (over_) return std::nullopt;
  std::optional<unsigned> next;
  if (mode_ == RunMode::Once) {
    if (!once_) once_ = std::make_unique<FolderPass>(*run_, frontEnd_.CurrentSettings().hotFolder, makeWatch_);
    next = once_->Step();
  } else {
    next = LoopStep();
  }
  if (!next) over_ = true;
  return next;
}

void HotFolderRun::Pause(unsigned milliseconds) {
  if (once_) {
    once_->Pause(milliseconds);
  } else {
    // While engines run their hand-offs are the news awaited; otherwise an
    // image arriving in the folder.
    if (pass_ && pass_->HandOffNews()) {
      SleepMsOrWake(milliseconds, *pass_->HandOffNews());
    } else {
      watch_.Pause(milliseconds);
    }
  }
}

std::optional<unsigned> HotFolderRun::LoopStep() {
  const bool stop = frontEnd_.CurrentRun().stopRequested;
  // The folder is read anew for every listing: an edit takes effect at once.
  if (!stop && (!pass_ || pass_->QueueEmpty())) FeedPass(frontEnd_.CurrentSettings().hotFolder);
  std::optional<unsigned> next = pass_ ? pass_->Step() : std::nullopt;
  if (pass_ && pass_->Idle()) {
    KeepWaiting(pass_->TakePutOff());
    // A large pass leaves its listing's memory with the process otherwise.
    const bool large = pass_->Queued() >= kLargePass;
    pass_.reset();
    if (large) ReleaseFreeMemory();
  }
  if (next) return next;
  if (stop) return std::nullopt;
  // No rest at all when an image arrived during the pass: no notice will
  // wake a pause for news taken already.
  return watch_.ImageNewsSinceRefresh() ? 0 : kLoopPauseMs;
}

void HotFolderRun::KeepWaiting(const ImageList& putOff) {
  // Images put off in a folder that is no longer the hot folder wait no more.
  watch_.KeepWaiting(putOff.Folder() == watch_.Waiting().Folder() ? putOff : ImageList(watch_.Waiting().Folder()));
}

void HotFolderRun::FeedPass(const std::string& folder) {
  // "Flag.txt" is every engine's: it goes only while none runs.
  if (!pass_) RemoveStaleHandOff(workspace_);
  NameEngineFolderAsHotFolder(*run_, folder);
  // Every waiting image has started: those put off wait on.
  if (pass_) {
    pass_->LetGoOfQueue();
    KeepWaiting(pass_->TakePutOff());
  }
  // The folder is listed only when the watch lost track or the rescan time
  // has come; news of images has only those images looked at.
  LookForImages(frontEnd_, memory_.processedImages, folder, watch_);
  const ImageList& waiting = watch_.Waiting();
  if (waiting.Empty()) return;
  memory_.processedImages.Reserve(waiting.Size(), waiting.NameBytes());
  if (!pass_) pass_ = std::make_unique<EnginePass>(*run_, watch_);
  pass_->Add(folder, waiting);
}

}  // namespace vornel
