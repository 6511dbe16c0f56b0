/*
 * Runs a pass with one image per engine slot: HandleWholeImages starts images in list order into
 * idle slots, then loops, collecting every slot's hand-off file, advancing each slot and sleeping
 * until the hand-off folder changes or a poll interval passes. A slot's Recognition holds its
 * engine run from StartNext until Finish. A slot's pages are judged only after its batch has
 * ended, and the first accepted page is converted and ends the wait. Pages in slot 1's file can
 * belong to any run and go to the slot whose token or folder they match. Finish is the one exit
 * for every image and frees the slot for the next.
 */
#include "pipeline/slot_pass.h"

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
#include "platform/process.h"

namespace vornel::pipeline_detail {

// How often a pass with several engines looks whether a batch has ended.
constexpr unsigned kBatchEndPollMs = 20;

int SlotsForPass(const Settings& settings) {
  return PagesCanBeProven(settings) ? EngineSlotCount(settings) : 1;
}

// Slot numbers start at 1, so slot 1 gets the workspace's own hand-off and batch files. The
// hand-off watch covers the folder that holds the hand-off file, or the current folder when that
// path is a bare name.
SlotPass::SlotPass(const Run& run, const std::string& hotFolder, HotFolderWatch& watch, int slots)
    : run_(run), frontEnd_(run.frontEnd), hotFolder_(hotFolder), watch_(watch),
      limitSeconds_(run.frontEnd.CurrentSettings().limitSeconds),
      handOffWatch_(FolderPart(run.workspace.handOffFile).empty() ? std::string(".")
                                                                   : FolderPart(run.workspace.handOffFile)) {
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

SlotPass::~SlotPass() = default;

ImageList SlotPass::HandleWholeImages(const ImageList& images) {
  ImageList notWhole(images.Folder());
  std::size_t next = 0;
  // Each round fills idle slots, stops when none is busy, collects hand-offs, advances each slot,
  // and sleeps only while some image is still in an engine.
  for (;;) {
    const bool stop = frontEnd_.CurrentRun().stopRequested;
    // An image in the engine under another spelling of its name holds
    // itself and the images after it back until it is done: images start
    // in the pass's order.
    for (EngineSlot& slot : slots_) {
      // StartNext can end an image at once (not taken, or its engine could not be prepared), which
      // leaves slot.image empty, so one slot may go through several images in one round.
      while (!stop && !slot.image && next < images.Size() && !InEngineNow(images.Path(next))) {
        StartNext(slot, images.Path(next++), notWhole);
      }
    }
    // Nothing started and nothing running: either every image was used up or a stop left the rest
    // unstarted.
    if (InEngine() == 0) break;
    CollectHandOffs();
    for (EngineSlot& slot : slots_) {
      if (slot.image) Advance(slot);
    }
    if (InEngine() == 0) {
      // Slots freed this round are refilled at once without sleeping, unless no image is left or a
      // stop was asked for.
      if (stop || next == images.Size()) break;
      continue;
    }
    ShowStatus();
    frontEnd_.DispatchEvents();
    // A batch's end wakes nothing here: while one runs, it is looked for
    // often, so that its slot takes the next image soon after.
    const unsigned pauseMs = BatchRunning() ? kBatchEndPollMs : kWaitPollMs;
    if (handOffWatch_.Active()) {
      SleepMsOrWake(pauseMs, handOffWatch_);
      handOffWatch_.TakeNews();
    } else {
      SleepMs(pauseMs);
    }
  }
  if (frontEnd_.CurrentRun().stopRequested) {
    // After a stop, images never offered to a slot are returned as not whole, so a later pass sees
    // them.
    for (; next < images.Size(); ++next) notWhole.Add(images.Name(next));
  }
  // Images whose text could not be written are returned after those never started.
  for (const std::string& imagePath : retryLater_) notWhole.Add(imagePath);
  return notWhole;
}

bool SlotPass::BatchRunning() const {
  // A batch runs while a slot holds an image whose engine outcome is not yet recorded; this
  // selects the short poll.
  return std::any_of(slots_.begin(), slots_.end(),
                     [](const EngineSlot& slot) { return slot.image && !slot.image->engine; });
}

std::size_t SlotPass::InEngine() const {
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const EngineSlot& slot) { return slot.image != nullptr; }));
}

// The pointers lead into other slots' Recognitions and stay valid only until those slots finish,
// so the caller uses them at once.
std::vector<const EngineRunIdentity*> SlotPass::OtherRuns(const EngineSlot& own) const {
  std::vector<const EngineRunIdentity*> others;
  for (const EngineSlot& slot : slots_) {
    if (&slot != &own && slot.image) others.push_back(&slot.image->identity);
  }
  return others;
}

std::vector<std::string> SlotPass::OthersInEngine(const EngineSlot& own) const {
  std::vector<std::string> others;
  for (const EngineSlot& slot : slots_) {
    if (&slot != &own && slot.image) others.push_back(slot.image->image.path);
  }
  return others;
}

bool SlotPass::InEngineNow(const std::string& imagePath) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const EngineSlot& slot) {
    return slot.image && SameName(slot.image->image.path, imagePath);
  });
}

void SlotPass::StartNext(EngineSlot& slot, const std::string& imagePath, ImageList& notWhole) {
  HandedImage image{imagePath, {}, {}};
  const Turn turn = TurnOf(frontEnd_, watch_, image);
  // TurnOf decides the image's turn: NotWhole sends it back for a later pass, and any turn other
  // than Take leaves it unstarted with the slot still free.
  if (turn == Turn::NotWhole) notWhole.Add(imagePath);
  if (turn != Turn::Take) return;
  const std::optional<std::string> command = PrepareEngine(frontEnd_, imagePath, slot.batchFile);
  // An engine that cannot be prepared ends the image at once with the default NoPage end, and the
  // slot is free again within the same fill loop.
  if (!command) {
    Finish(slot, image);
    return;
  }
  // What was handed to this slot before its engine started is not this
  // image's; "Flag.txt" is every slot's and stays.
  slot.pages.clear();
  if (slot.number > 1 && FileExists(slot.handOffFile)) DeleteFileRetry(slot.handOffFile);
  IdentityOf(FolderPart(imagePath), image.folder);
  auto recognition = std::make_unique<Recognition>();
  recognition->image = std::move(image);
  recognition->command = *command;
  recognition->identity = run_.engineRuns.NewEngineRun(true);
  recognition->marks = std::make_unique<EngineStartMarks>(EnginePageFolders(frontEnd_.CurrentSettings()),
                                                          slot.batchFile, slot.number);
  recognition->startedAt = TickCount();
  std::vector<std::string> environment = run_.engineRuns.EnvironmentOf(recognition->identity);
  // The slot number goes into the engine's environment beside the run's own variables, so the
  // engine side can tell which slot's hand-off file to write.
  environment.push_back(std::string(kEngineSlotVariable) + "=" + std::to_string(slot.number));
  // Each engine on one core: OpenMP threads of several engines would fight
  // over the same cores.
  environment.push_back("OMP_THREAD_LIMIT=1");
  const EngineJob job{imagePath, *command, slot.batchFile, limitSeconds_, recognition->marks->Paths(), environment};
  recognition->run = run_.engine.Start(frontEnd_, job);
  run_.engineRuns.Started(recognition->identity, recognition->run->SessionId(), recognition->marks->Paths());
  slot.image = std::move(recognition);
}

void SlotPass::CollectHandOffs() {
  for (EngineSlot& slot : slots_) {
    const HandedPages handed = TakeHandedPages(slot.handOffFile);
    if (!handed.present) continue;
    // The pages are used even when the file could not be removed; the log line names only the
    // file.
    if (!handed.removed) frontEnd_.AddLog("Ошибка , не могу удалить файл " + NamePart(slot.handOffFile));
    for (const HandedPage& page : handed.pages) {
      // "Flag.txt" is every slot's: its page goes to the run it proves.
      EngineSlot* owner = &slot;
      // Only slot 1's file is shared. A page with a token goes to the busy slot whose run has that
      // token; a page without one goes to the busy slot whose run folder holds its real path. With
      // no match it stays with slot 1, and with several matches the last one wins.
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
      owner->pages.push_back(page);
      // A new page restarts the grace in NothingMoreCanCome. An idle slot 1 keeps its pages until
      // StartNext clears them.
      if (owner->image) owner->image->quietSince.reset();
    }
  }
}

void SlotPass::Advance(EngineSlot& slot) {
  Recognition& recognition = *slot.image;
  // Pages are judged only once the batch has ended; until then they stay queued in slot.pages.
  if (!recognition.engine) {
    std::optional<EngineOutcome> ended = recognition.run->Poll(frontEnd_);
    if (!ended) return;
    recognition.engine = std::move(*ended);
    // The hand-off wait, and with it the limit, counts from the batch's end, not from its start.
    recognition.waitStart = TickCount();
    if (ReportEngineNotFinished(frontEnd_, *recognition.engine, slot.batchFile, recognition.image.path,
                                limitSeconds_)) {
      Finish(slot, recognition.image);
      return;
    }
  }
  // Taking the queue empties it, so each page is judged once; after the first accepted page, the
  // rest of this look's pages are not judged.
  const std::vector<HandedPage> pages = std::exchange(slot.pages, {});
  const PageProof proof{recognition.identity, OtherRuns(slot), run_.engineRuns.Folder(), recognition.marks.get()};
  for (const HandedPage& line : pages) {
    const PageCheck page = JudgeHandedPage(frontEnd_.CurrentSettings(), line, proof);
    if (page.refusal.empty()) {
      // The conversion may take the image's limit, no more: the other
      // slots' images never wait longer for it.
      const ConversionDeadline deadline{
          TickCount(),
          static_cast<std::uint32_t>(std::max<std::int64_t>(static_cast<std::int64_t>(limitSeconds_) * 1000, 0))};
      // The deadline is limitSeconds_ times 1000, clamped at zero: a limit of 30 gives 30000 ms
      // from now, and a negative limit gives 0.
      const HandOff end = ConvertAndStore(frontEnd_, recognition.image, page.path, hotFolder_,
                                          OthersInEngine(slot), deadline);
      // The recorded wait runs from the batch's end to the end of the conversion.
      EndWait(slot, {end, TickCount() - recognition.waitStart});
      return;
    }
    // The insert reports false for a path already refused, so each refused page is logged once per
    // image.
    if (recognition.refused.insert(page.path).second) {
      frontEnd_.AddLog(RefusalLine(frontEnd_, page, recognition.image.path));
    }
    if (IsUsersPage(line, page)) OpenForTheUser(run_.workspace.ownFilesFolder, page.path);
  }
  const std::uint32_t waited = TickCount() - recognition.waitStart;
  if (frontEnd_.CurrentRun().stopRequested) {
    EndWait(slot, {HandOff::Stopped, waited});
  } else if (LimitReached(waited, limitSeconds_) || NothingMoreCanCome(recognition)) {
    EndWait(slot, {HandOff::NoPage, waited});
  }
}

bool SlotPass::NothingMoreCanCome(Recognition& recognition) const {
  if (recognition.run->StillRunning()) {
    // Anything of the run still alive resets the quiet clock, so the grace counts from the last
    // moment it was seen running.
    recognition.quietSince.reset();
    return false;
  }
  if (!recognition.quietSince) recognition.quietSince = TickCount();
  const std::int64_t limitMs = static_cast<std::int64_t>(limitSeconds_) * 1000;
  // The grace is kEndedEngineGraceMs but never more than the limit: a limit of 0 or less gives 0,
  // and the image then ends at its first quiet look.
  const std::int64_t graceMs = std::min<std::int64_t>(kEndedEngineGraceMs, std::max<std::int64_t>(limitMs, 0));
  // Unsigned tick subtraction stays correct across a wrap of TickCount.
  return static_cast<std::int64_t>(TickCount() - *recognition.quietSince) >= graceMs;
}

void SlotPass::EndWait(EngineSlot& slot, const HandOffResult& result) {
  Recognition& recognition = *slot.image;
  // Whatever the engine left running could only hand a page to a later
  // image.
  if (result.end == HandOff::NoPage) recognition.run->EndLeftovers();
  ReportHandOff(frontEnd_, result, *recognition.engine, recognition.command, recognition.image.path);
  if (result.end == HandOff::Stopped) ReportStopped(frontEnd_, *recognition.run, recognition.image.path);
  Finish(slot, recognition.image, result.end);
}

void SlotPass::Finish(EngineSlot& slot, const HandedImage& image, HandOff end) {
  // Copied first: image may be a member of the slot's own Recognition, which the reset below
  // destroys.
  const std::string imagePath = image.path;
  // There is no Recognition when PrepareEngine failed, so the registry hears only of runs that
  // started. A run counts as successful only for Converted or NoText.
  if (slot.image) run_.engineRuns.Done(slot.image->identity, end == HandOff::Converted || end == HandOff::NoText);
  MarkHandled(frontEnd_, image, end);
  if (WaitsForRetry(frontEnd_, imagePath)) retryLater_.push_back(imagePath);
  slot.image.reset();
  watch_.Forget(imagePath);
  // What happened in the folder meanwhile counts for the next image.
  watch_.ApplyNews();
}

void SlotPass::ShowStatus() {
  const Recognition* oldest = nullptr;
  for (const EngineSlot& slot : slots_) {
    // startedAt is compared modulo 2^32, and a difference above 0x80000000 means the slot started
    // earlier. For example, oldest 100 and slot 50 give 0xFFFFFFCE, so slot 50 becomes the oldest.
    if (slot.image && (!oldest || slot.image->startedAt - oldest->startedAt > 0x80000000u)) {
      oldest = slot.image.get();
    }
  }
  if (!oldest) return;
  // Whole seconds since the oldest image started, rounded down.
  const std::uint32_t seconds = (TickCount() - oldest->startedAt) / 1000;
  frontEnd_.SetStatus(std::to_string(seconds) + " жду распознавание файла." + oldest->image.path +
                      " (в работе файлов: " + std::to_string(InEngine()) + ")");
}

}  // namespace vornel::pipeline_detail
