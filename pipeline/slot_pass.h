#pragma once
// The pass with several images in the engine at once. Used by the passes
// only.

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

// One of several images in the engine at once, from its start to its text.
struct Recognition {
  HandedImage image;
  std::string command;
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
  std::unique_ptr<Recognition> image;
};

// The images of a pass, several in the engine at once: each engine run
// gets a temporary folder and a token of its own, and a slot takes only a
// page proven to be its engine run's, whichever hand-off file brought it. A
// relay that knows its slot writes the slot's own hand-off file; one that
// lost it (a page opened through a desktop's service) writes "Flag.txt",
// whose pages go to the slot whose run they prove. Images are started in the pass's order;
// their texts come as their engines finish.
class SlotPass {
 public:
  SlotPass(const Run& run, const std::string& hotFolder, HotFolderWatch& watch, int slots);
  ~SlotPass();

  SlotPass(const SlotPass&) = delete;
  SlotPass& operator=(const SlotPass&) = delete;

  // False when the engine runs can get no folders of their own: the pass
  // then goes one image at a time.
  bool Ready() const { return !run_.engineRuns.Folder().empty(); }

  // Hands the images that are whole to the engines, in order; returns those
  // that are still being written (or settling), for a later pass.
  ImageList HandleWholeImages(const ImageList& images);

 private:
  bool BatchRunning() const;

  std::size_t InEngine() const;

  // The images in the engine now other than the slot's own.
  std::vector<std::string> OthersInEngine(const EngineSlot& own) const;
  // The engine runs of the other slots.
  std::vector<const EngineRunIdentity*> OtherRuns(const EngineSlot& own) const;

  // True when a slot has the image in the engine. Where the system ignores
  // letter case and a folder does not, one listing can give an image twice
  // ("scan.png" and "SCAN.PNG"): the second waits until the first is done,
  // as with one slot, and is then handled as an image of its own.
  bool InEngineNow(const std::string& imagePath) const;

  // Starts the image in the slot, once it is whole and not handled yet; an
  // image whose engine cannot start is handled at once.
  void StartNext(EngineSlot& slot, const std::string& imagePath, ImageList& notWhole);

  // Takes every slot's hand-off file and gives each page to its slot: the
  // one whose folder holds it when it came in "Flag.txt", else the slot of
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

  // The image longest in the engine and how many are in it.
  void ShowStatus();

  const Run& run_;
  FrontEnd& frontEnd_;
  std::string hotFolder_;
  HotFolderWatch& watch_;
  const int limitSeconds_;
  SystemFolderWatch handOffWatch_;
  std::vector<EngineSlot> slots_;
  // The images whose text could not be written, for a later pass.
  std::vector<std::string> retryLater_;
};

}  // namespace vornel::pipeline_detail
