#pragma once
// An engine that stands in for the real one in-process. For each image it
// writes a page (an ".htm" naming the image, with the image's first line
// and, if asked, pictures) into its page folder and hands the page's path
// over with the relay's own function: at once, late, twice, a wrong page
// instead, or not at all; or it runs until its limit. Its time is the
// clock's: with the fake clock installed a test never waits. Late hand-overs
// happen when the pass next looks at one of the engine's runs, or when the
// test calls Dispatch().

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/engine_runner.h"

namespace vornel::test {

// What the engine does for one image.
struct EngineScript {
  bool writesPage = true;
  bool emptyPage = false;  // a page of no bytes
  int pictures = 0;        // written beside the page as <page>_1.png, ... and named in it
  // The page is written beside the image, named after it, instead of in the
  // page folder.
  bool besideImage = false;
  // One entry per hand-over: that many milliseconds after the engine ended,
  // 0 before it ends. Empty: the page is never handed over.
  std::vector<unsigned> handOversAtMs = {0};
  // Handed over instead of the page: a page that is not this image's.
  std::optional<std::string> handsInstead;
  // Late hand-overs come from outside the engine's session (as a desktop's
  // opener hands a page over): ending the engine's leftovers does not stop
  // them.
  bool handsOverFromOutside = false;
  // The batch's exit status when it ends by itself.
  int exitStatus = 0;
  // The start fails with this reason (empty: the system gave none).
  std::optional<std::string> startFailure;
  // Runs until its limit (killed then) or until a stop is requested.
  bool hangs = false;
  // What the batch started runs on this long after the batch ended, handing
  // nothing over (the engine's own late hand-overs keep it running too).
  unsigned leftoverRunsMs = 0;
  // The program folder's files carry times this far ahead of the page
  // folder's (a share whose clock runs ahead).
  std::chrono::seconds ownFilesAhead{0};
};

class FakeEngineRunner : public EngineRunner {
 public:
  // pageFolder with its trailing separator.
  FakeEngineRunner(std::string pageFolder, std::string handOffFile);

  std::unique_ptr<EngineRun> Start(FrontEnd& frontEnd, const EngineJob& job) override;
  // True while the last run's batch or what it started still runs.
  bool StillRunning();
  // Ends what the last run left running.
  void EndLeftovers();
  // Hands over what is due by now.
  void Dispatch();

  // The script per image file name; other images get standard.
  std::map<std::string, EngineScript> scripts;
  EngineScript standard;

  std::vector<std::string> imagesRun;     // in the order of the runs
  std::vector<std::string> pagesWritten;  // in the order written
  int leftoversEnded = 0;

 private:
  struct Pending {
    std::uint32_t dueTick;
    std::string page;
    bool fromOutside;
    std::string token;
  };
  // Does what the script says at the batch's start; the outcome when the
  // batch ends at once.
  std::optional<EngineOutcome> Begin(const EngineJob& job, const EngineScript& script);
  std::string WritePage(const EngineJob& job, const EngineScript& script);
  // The clock's time as a file time.
  std::filesystem::file_time_type Now() const;

  std::string pageFolder_;
  std::string handOffFile_;
  std::filesystem::file_time_type startTime_;
  std::uint32_t startTick_;
  int pageNumber_ = 0;
  std::vector<Pending> pending_;
  std::uint32_t leftoverEndTick_ = 0;  // what the last batch started runs until then
};

}  // namespace vornel::test
