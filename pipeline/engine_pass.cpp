#include "pipeline/engine_pass.h"

#include <algorithm>
#include <utility>

#include "association/saved_association.h"
#include "files/text_files.h"
#include "pipeline/hand_off.h"
#include "pipeline/own_files.h"
#include "settings/engine_slots.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/path_parts.h"
#include "platform/paths.h"

namespace vornel::pipeline_detail {
namespace {

// How often a pass looks whether a batch has ended while one runs: a batch's
// end wakes nothing, and its slot should take the next image soon after.
constexpr unsigned kBatchEndPollMs = 20;

std::string FolderToWatch(const std::string& file) {
  const std::string folder = FolderPart(file);
  return folder.empty() ? std::string(".") : folder;
}

std::uint32_t LimitMsOf(int limitSeconds) {
  return static_cast<std::uint32_t>(std::max<std::int64_t>(static_cast<std::int64_t>(limitSeconds) * 1000, 0));
}

}  // namespace

int SlotsForPass(const Settings& settings) {
  return PagesCanBeProven(settings) ? EngineSlotCount(settings) : 1;
}

EnginePass::EnginePass(const Run& run, HotFolderWatch& watch)
    : run_(run), frontEnd_(run.frontEnd), watch_(watch), handOffWatch_(FolderToWatch(run.workspace.handOffFile)) {
  // Without a folder of the run's own, engine runs cannot be told apart by
  // their folders: one at a time.
  const int slots = run.engineRuns.Folder().empty() ? 1 : SlotsForPass(frontEnd_.CurrentSettings());
  for (int number = 1; number <= slots; ++number) {
    EngineSlot slot;
    slot.number = number;
    slot.handOffFile = SlotHandOffFile(run.workspace, number);
    slot.batchFile = SlotBatchFile(run.workspace, number);
    slots_.push_back(std::move(slot));
  }
  // A hand-off waiting now was made before these images' engines started.
  for (const EngineSlot& slot : slots_) {
    if (FileExists(slot.handOffFile)) DeleteFileRetry(slot.handOffFile);
  }
}

EnginePass::~EnginePass() = default;

void EnginePass::Add(const std::string& hotFolder, const ImageList& images) {
  queue_ = &images;
  next_ = 0;
  queued_ += images.Size();
  queueFolder_ = hotFolder;
  if (putOff_.Empty()) putOff_ = ImageList(images.Folder());
}

std::optional<unsigned> EnginePass::Step() {
  finishedInStep_ = false;
  StartQueued();
  if (finishedInStep_) return 0;
  if (InEngine() == 0) return std::nullopt;
  CollectHandOffs();
  for (EngineSlot& slot : slots_) {
    if (slot.image) Advance(slot);
  }
  // A slot freed now takes the next image at once.
  if (finishedInStep_) {
    StartQueued();
    return 0;
  }
  ShowStatus();
  return BatchRunning() ? kBatchEndPollMs : kWaitPollMs;
}

void EnginePass::StartQueued() {
  if (frontEnd_.CurrentRun().stopRequested) {
    // After a stop nothing more starts: the rest is for a later run.
    for (; !QueueEmpty(); ++next_) putOff_.Add(queue_->Name(next_));
    return;
  }
  // An image in the engine under another spelling of its name holds itself
  // and the images after it back until it is done: images start in the
  // pass's order.
  for (EngineSlot& slot : slots_) {
    while (!slot.image && !QueueEmpty()) {
      const std::string imagePath = queue_->Path(next_);
      if (InEngineAs(imagePath)) {
        ++next_;
        continue;
      }
      if (InEngineNow(imagePath)) break;
      ++next_;
      const std::size_t finishedBefore = finished_;
      Start(slot, imagePath);
      // An image handled without its engine ends the step too.
      if (finished_ != finishedBefore) return;
    }
  }
}

ImageList EnginePass::TakePutOff() { return std::exchange(putOff_, ImageList(putOff_.Folder())); }

WakeSource* EnginePass::HandOffNews() { return handOffWatch_.Active() ? &handOffWatch_ : nullptr; }

bool EnginePass::BatchRunning() const {
  return std::any_of(slots_.begin(), slots_.end(),
                     [](const EngineSlot& slot) { return slot.image && !slot.image->engine; });
}

std::size_t EnginePass::InEngine() const {
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const EngineSlot& slot) { return slot.image != nullptr; }));
}

std::vector<const EngineRunIdentity*> EnginePass::OtherRuns(const EngineSlot& own) const {
  std::vector<const EngineRunIdentity*> others;
  for (const EngineSlot& slot : slots_) {
    if (&slot != &own && slot.image) others.push_back(&slot.image->identity);
  }
  return others;
}

std::vector<std::string> EnginePass::OthersInEngine(const EngineSlot& own) const {
  std::vector<std::string> others;
  for (const EngineSlot& slot : slots_) {
    if (&slot != &own && slot.image) others.push_back(slot.image->image.path);
  }
  return others;
}

bool EnginePass::InEngineAs(const std::string& imagePath) const {
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const EngineSlot& slot) { return slot.image && slot.image->image.path == imagePath; });
}

bool EnginePass::InEngineNow(const std::string& imagePath) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const EngineSlot& slot) {
    return slot.image && SameName(slot.image->image.path, imagePath);
  });
}

void EnginePass::Start(EngineSlot& slot, const std::string& imagePath) {
  HandedImage image{imagePath, {}, {}};
  const Turn turn = TurnOf(frontEnd_, run_.memory, watch_, image);
  if (turn == Turn::NotWhole) putOff_.Add(imagePath);
  if (turn != Turn::Take) return;
  const std::optional<std::string> command = PrepareEngine(frontEnd_, imagePath, slot.batchFile);
  if (!command) {
    Finish(slot, image);
    return;
  }
  const bool alone = InEngine() == 0;
  // What was handed before this image's engine started is not its page.
  // "Flag.txt" is every slot's: it goes only while no other engine runs.
  slot.pages.clear();
  slot.handOffStuck = false;
  if (alone) RemoveStaleHandOff(run_.workspace);
  if (slot.number > 1 && FileExists(slot.handOffFile)) DeleteFileRetry(slot.handOffFile);
  IdentityOf(FolderPart(imagePath), image.folder);

  const Settings& settings = frontEnd_.CurrentSettings();
  auto recognition = std::make_unique<Recognition>();
  recognition->image = std::move(image);
  recognition->hotFolder = queueFolder_;
  recognition->command = *command;
  recognition->limitSeconds = settings.limitSeconds;
  recognition->identity = run_.engineRuns.NewEngineRun(PagesCanBeProven(settings));
  recognition->marks = std::make_unique<EngineStartMarks>(EnginePageFolders(settings), slot.batchFile, slot.number);
  recognition->startedAt = TickCount();
  std::vector<std::string> environment;
  // Another account's processes get no edits of ours.
  if (settings.otherAccountUser.empty()) environment = run_.engineRuns.EnvironmentOf(recognition->identity);
  if (slots_.size() > 1) {
    environment.push_back(std::string(kEngineSlotVariable) + "=" + std::to_string(slot.number));
    // An image alone in the engine has every core; otherwise each engine
    // has one, as OpenMP threads of several engines would fight over them.
    if (!alone || !QueueEmpty()) environment.push_back("OMP_THREAD_LIMIT=1");
  }
  const EngineJob job{recognition->image.path, *command, slot.batchFile, recognition->limitSeconds,
                      recognition->marks->Paths(), environment};
  recognition->run = run_.engine.Start(frontEnd_, job);
  run_.engineRuns.Started(recognition->identity, recognition->run->SessionId(), recognition->marks->Paths());
  slot.image = std::move(recognition);
}

void EnginePass::CollectHandOffs() {
  for (EngineSlot& slot : slots_) {
    const HandedPages handed = TakeHandedPages(slot.handOffFile);
    if (!handed.present) continue;
    if (!handed.removed) {
      frontEnd_.AddLog("Ошибка , не могу удалить файл " + NamePart(slot.handOffFile));
      slot.handOffStuck = true;
    }
    for (const HandedPage& page : handed.pages) {
      // "Flag.txt" is every slot's: its page goes to the run it proves.
      EngineSlot* owner = &slot;
      if (slot.number == 1) {
        const std::optional<std::string> real = CanonicalPath(page.path);
        for (EngineSlot& other : slots_) {
          if (!other.image) continue;
          const EngineRunIdentity& run = other.image->identity;
          if (page.token.empty() ? real && !run.folder.empty() && IsInsideFolder(*real, run.folder)
                                 : page.token == run.token) {
            owner = &other;
          }
        }
      }
      // A page for a slot that holds no image now is judged by one that
      // does: it is refused with a line (and a page of the user's opened),
      // never dropped unseen.
      if (!owner->image) {
        const auto busy = std::find_if(slots_.begin(), slots_.end(), [](const EngineSlot& s) { return s.image != nullptr; });
        if (busy != slots_.end()) owner = &*busy;
      }
      owner->pages.push_back(page);
      if (owner->image) owner->image->quietSince.reset();
    }
  }
}

void EnginePass::Advance(EngineSlot& slot) {
  Recognition& recognition = *slot.image;
  if (!recognition.engine) {
    std::optional<EngineOutcome> ended = recognition.run->Poll(frontEnd_);
    if (!ended) return;
    recognition.engine = std::move(*ended);
    recognition.waitStart = TickCount();
    if (ReportEngineNotFinished(frontEnd_, *recognition.engine, slot.batchFile, recognition.image.path,
                                recognition.limitSeconds)) {
      Finish(slot, recognition.image);
      return;
    }
  }
  // Only a page proven to be this engine run's is taken (see
  // JudgeHandedPage); any other is reported once, left where it is (a page
  // of the user's is opened for the user), and the wait goes on.
  const std::vector<HandedPage> pages = std::exchange(slot.pages, {});
  const PageProof proof{recognition.identity, OtherRuns(slot), run_.engineRuns.Folder(), recognition.marks.get()};
  for (const HandedPage& line : pages) {
    const PageCheck page = JudgeHandedPage(frontEnd_.CurrentSettings(), line, proof);
    if (page.refusal.empty()) {
      // The conversion may take the image's limit, no more: the other
      // slots' images never wait longer for it.
      const ConversionDeadline deadline{TickCount(), LimitMsOf(recognition.limitSeconds)};
      const HandOff end = ConvertAndStore(frontEnd_, run_.memory, recognition.image, page.path, recognition.hotFolder,
                                          OthersInEngine(slot), deadline);
      EndWait(slot, {end, TickCount() - recognition.waitStart});
      return;
    }
    if (recognition.refused.insert(page.path).second) {
      frontEnd_.AddLog(RefusalLine(run_.memory, page, recognition.image.path));
    }
    if (IsUsersPage(line, page)) OpenForTheUser(run_.workspace.ownFilesFolder, page.path);
  }
  // The wait ends at the limit, or once nothing of the engine runs any more
  // and the grace has passed without a hand-off, whatever the engine's exit
  // status.
  const auto waited = [&recognition] { return TickCount() - recognition.waitStart; };
  if (frontEnd_.CurrentRun().stopRequested) {
    EndWait(slot, {HandOff::Stopped, waited()});
  } else if (slot.handOffStuck || LimitReached(waited(), recognition.limitSeconds) ||
             NothingMoreCanCome(recognition)) {
    EndWait(slot, {HandOff::NoPage, waited()});
  }
}

bool EnginePass::NothingMoreCanCome(Recognition& recognition) const {
  if (recognition.run->StillRunning()) {
    recognition.quietSince.reset();
    return false;
  }
  if (!recognition.quietSince) recognition.quietSince = TickCount();
  const std::uint32_t graceMs = std::min(kEndedEngineGraceMs, LimitMsOf(recognition.limitSeconds));
  return TickCount() - *recognition.quietSince >= graceMs;
}

void EnginePass::EndWait(EngineSlot& slot, const HandOffResult& result) {
  Recognition& recognition = *slot.image;
  // Whatever the engine left running could only hand a page to a later
  // image; without a folder of its own nothing else would tell its page
  // from the next image's.
  if (result.end == HandOff::NoPage || recognition.identity.folder.empty()) recognition.run->EndLeftovers();
  ReportHandOff(frontEnd_, result, *recognition.engine, recognition.command, recognition.image.path);
  if (result.end == HandOff::Stopped) ReportStopped(frontEnd_, *recognition.run, recognition.image.path);
  Finish(slot, recognition.image, result.end);
}

void EnginePass::Finish(EngineSlot& slot, const HandedImage& image, HandOff end) {
  const std::string imagePath = image.path;
  if (slot.image) run_.engineRuns.Done(slot.image->identity, end == HandOff::Converted || end == HandOff::NoText);
  MarkHandled(frontEnd_, run_.memory, image, end);
  if (WaitsForRetry(run_.memory, imagePath)) putOff_.Add(imagePath);
  slot.image.reset();
  finishedInStep_ = true;
  ++finished_;
  watch_.Forget(imagePath);
  // What happened in the folder meanwhile counts for the next image.
  watch_.ApplyNews();
}

void EnginePass::ShowStatus() {
  const Recognition* oldest = nullptr;
  for (const EngineSlot& slot : slots_) {
    if (slot.image && (!oldest || slot.image->startedAt - oldest->startedAt > 0x80000000u)) {
      oldest = slot.image.get();
    }
  }
  if (!oldest) return;
  const std::uint32_t seconds = (TickCount() - oldest->startedAt) / 1000;
  const std::size_t inEngine = InEngine();
  frontEnd_.SetStatus(std::to_string(seconds) + " жду распознавание файла." + oldest->image.path +
                      (inEngine > 1 ? " (в работе файлов: " + std::to_string(inEngine) + ")" : std::string()));
}

}  // namespace vornel::pipeline_detail
