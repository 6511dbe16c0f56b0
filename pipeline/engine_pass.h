#pragma once
// The one engine pass: images in the pass's order, each in an engine slot
// from its start to its text, driven in steps. A pass with one slot is the
// same machine as one with several. Used by the run only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/image_list.h"
#include "pipeline/engine_runner.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/image_steps.h"
#include "platform/folder_watch.h"
#include "settings/settings.h"

namespace vornel::pipeline_detail {

// How many images a pass has in the engine at once. Several only when each
// engine's pages can be told apart by where they lie: the engine writes
// into the temporary folder it is given (no "EnginePageFolders"), as the
// current user (another account has a temporary folder of its own).
int SlotsForPass(const Settings& settings);

// One image in the engine, from its start to its text.
struct Recognition {
  HandedImage image;
  std::string hotFolder;  // the folder it was listed in
  std::string command;
  int limitSeconds = 0;
  EngineRunIdentity identity;
  std::unique_ptr<EngineStartMarks> marks;
  std::unique_ptr<EngineRun> run;
  std::uint32_t startedAt = 0;
  // Set once the batch ended (or was killed, or never started).
  std::optional<EngineOutcome> engine;
  std::uint32_t waitStart = 0;              // the hand-off wait began then
  std::optional<std::uint32_t> quietSince;  // nothing of the engine runs since then
  std::set<std::string> refused;
};

// An engine slot: its hand-off and batch file, the pages handed to it and
// not looked at yet, and the image in it.
struct EngineSlot {
  int number = 1;
  std::string handOffFile;
  std::string batchFile;
  std::vector<HandedPage> pages;
  // The hand-off file could not be removed: it would be read again and
  // again, so the slot's image waits for no more pages.
  bool handOffStuck = false;
  std::unique_ptr<Recognition> image;
};

// The images of a pass: each engine run gets a temporary folder and a token
// of its own, and a slot takes only a page proven to be its engine run's,
// whichever hand-off file brought it. A relay that knows its slot writes the
// slot's own hand-off file; one that lost it (a page opened through a
// desktop's service) writes "Flag.txt", whose pages go to the slot whose run
// they prove. Images start in the pass's order, each as soon as a slot is
// free; their texts come as their engines finish.
class EnginePass {
 public:
  EnginePass(const Run& run, HotFolderWatch& watch);
  ~EnginePass();

  EnginePass(const EnginePass&) = delete;
  EnginePass& operator=(const EnginePass&) = delete;

  // Takes the images listed in hotFolder next, read in place: the list must
  // stay as it is until every image of it has started (QueueEmpty). An
  // image in an engine now is passed over: it is handled.
  void Add(const std::string& hotFolder, const ImageList& images);
  // The list is no longer read: its images have all started, and the
  // caller is about to change it.
  void LetGoOfQueue() {
    queue_ = nullptr;
    next_ = 0;
  }
  // True when every image of the list has started (or was put off).
  bool QueueEmpty() const { return !queue_ || next_ >= queue_->Size(); }
  // True when nothing is queued and no image is in an engine.
  bool Idle() const { return QueueEmpty() && InEngine() == 0; }

  // Does what is due now: starts queued images in free slots, looks at the
  // engines and their hand-offs, and finishes the images whose page came or
  // whose wait ended. Returns how long until the pass needs its next turn;
  // empty once it is idle.
  std::optional<unsigned> Step();

  // The images put off for a later pass: those still being written (or
  // settling) at their turn, those waiting to try their text again, and
  // after a stop those never started.
  ImageList TakePutOff();

  // Wakes a pause early when a hand-off file changes; nullptr when the
  // system gives no notice.
  WakeSource* HandOffNews();

  // Images queued since the pass began.
  std::size_t Queued() const { return queued_; }

 private:
  void StartQueued();
  bool BatchRunning() const;
  std::size_t InEngine() const;

  // The images in the engine now other than the slot's own.
  std::vector<std::string> OthersInEngine(const EngineSlot& own) const;
  // The engine runs of the other slots.
  std::vector<const EngineRunIdentity*> OtherRuns(const EngineSlot& own) const;

  // True when a slot has the image in the engine. Where the system ignores
  // letter case and a folder does not, one listing can give an image twice
  // ("scan.png" and "SCAN.PNG"): the second waits until the first is done,
  // and is then handled as an image of its own.
  bool InEngineNow(const std::string& imagePath) const;
  // True when a slot has the image in the engine under this very path.
  bool InEngineAs(const std::string& imagePath) const;

  // Starts the image in the slot, once it is whole and not handled yet; an
  // image whose engine cannot start is handled at once.
  void Start(EngineSlot& slot, const std::string& imagePath);

  // Takes every slot's hand-off file and gives each page to its slot: the
  // one whose run it proves when it came in "Flag.txt", else the slot of
  // the file.
  void CollectHandOffs();

  // One look at the slot's image: its engine, then its pages.
  void Advance(EngineSlot& slot);

  // True once nothing of the engine runs and the grace has passed without
  // a hand-off.
  bool NothingMoreCanCome(Recognition& recognition) const;

  void EndWait(EngineSlot& slot, const HandOffResult& result);

  // The image's end: what became of its hand-off. When its page was taken,
  // what its engine left in its folder goes with it.
  void Finish(EngineSlot& slot, const HandedImage& image, HandOff end = HandOff::NoPage);

  // The image longest in the engine, and how many are in it when more than
  // one.
  void ShowStatus();

  const Run& run_;
  FrontEnd& frontEnd_;
  HotFolderWatch& watch_;
  SystemFolderWatch handOffWatch_;
  std::vector<EngineSlot> slots_;
  std::string queueFolder_;
  const ImageList* queue_ = nullptr;
  std::size_t next_ = 0;
  std::size_t queued_ = 0;
  ImageList putOff_;
  // An image was finished in this step: the step ends there, so that the
  // front end has its turn between two images.
  bool finishedInStep_ = false;
  std::size_t finished_ = 0;
};

}  // namespace vornel::pipeline_detail
