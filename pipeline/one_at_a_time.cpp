#include "pipeline/one_at_a_time.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "association/saved_association.h"
#include "pipeline/hand_off.h"
#include "pipeline/hot_folder.h"
#include "platform/clock.h"
#include "platform/path_parts.h"

namespace vornel::pipeline_detail {
namespace {

// How often the engine's batch is looked at while it runs.
constexpr unsigned kBatchPollMs = 20;

// Waits for the engine's batch, counting the seconds on the status line.
EngineOutcome WaitForEngine(FrontEnd& frontEnd, EngineRun& engine, const std::string& imagePath) {
  const std::uint32_t start = TickCount();
  for (;;) {
    if (std::optional<EngineOutcome> ended = engine.Poll(frontEnd)) return std::move(*ended);
    frontEnd.SetStatus(std::to_string((TickCount() - start) / 1000) + " жду распознавание файла." + imagePath);
    frontEnd.DispatchEvents();
    SleepMs(kBatchPollMs);
  }
}

// Waits for the image's page and converts it. Only a page proven to be this
// engine run's is taken (see JudgeHandedPage); any other is reported once,
// left where it is (a page of the user's is opened for the user), and the
// wait goes on. The wait ends at the limit, or once nothing of the engine
// runs any more and the grace has passed without a hand-off, whatever the
// engine's exit status.
HandOffResult TakeHandOff(const Run& run, EngineRun& engine, const HandedImage& image,
                          const std::string& hotFolder, int limitSeconds, const PageProof& proof) {
  FrontEnd& frontEnd = run.frontEnd;
  const std::string& imagePath = image.path;
  const std::string& handOffFile = run.workspace.handOffFile;
  const std::string message = "жду распознавание файла." + imagePath;
  const std::uint32_t start = TickCount();
  const std::int64_t limitMs = static_cast<std::int64_t>(limitSeconds) * 1000;
  const std::int64_t graceMs = std::min<std::int64_t>(kEndedEngineGraceMs, std::max<std::int64_t>(limitMs, 0));
  std::optional<std::uint32_t> quietSince;  // nothing of the engine runs since then
  auto nothingMoreCanCome = [&] {
    if (engine.StillRunning()) {
      quietSince.reset();
      return false;
    }
    if (!quietSince) quietSince = TickCount();
    return static_cast<std::int64_t>(TickCount() - *quietSince) >= graceMs;
  };
  std::set<std::string> refused;
  for (;;) {
    const std::int64_t leftMs = limitMs - static_cast<std::int64_t>(TickCount() - start);
    if (leftMs > 0) {
      WaitForFile(frontEnd, handOffFile, message, static_cast<int>((leftMs + 999) / 1000),
                  nothingMoreCanCome);
    }
    const HandedPages handed = TakeHandedPages(handOffFile);
    if (!handed.present) {
      return {frontEnd.CurrentRun().stopRequested ? HandOff::Stopped : HandOff::NoPage, TickCount() - start};
    }
    if (!handed.removed) frontEnd.AddLog("Ошибка , не могу удалить файл Flag.txt");
    // The first page proven to be this image's is taken; the others are
    // reported, each once.
    for (const HandedPage& line : handed.pages) {
      const PageCheck page = JudgeHandedPage(frontEnd.CurrentSettings(), line, proof);
      if (page.refusal.empty()) {
        // The conversion may take the image's limit, no more.
        const ConversionDeadline deadline{TickCount(), static_cast<std::uint32_t>(std::max<std::int64_t>(limitMs, 0))};
        return {ConvertAndStore(frontEnd, image, page.path, hotFolder, {}, deadline), TickCount() - start};
      }
      if (refused.insert(page.path).second) frontEnd.AddLog(RefusalLine(frontEnd, page, imagePath));
      if (IsUsersPage(line, page)) OpenForTheUser(run.workspace.ownFilesFolder, page.path);
    }
    // A hand-off that came starts the grace anew.
    quietSince.reset();
    // A hand-off file that stays would be read again and again.
    if (!handed.removed) return {HandOff::NoPage, TickCount() - start};
  }
}

}  // namespace

void HandleImage(const Run& run, const std::string& hotFolder, HandedImage image, int limitSeconds) {
  FrontEnd& frontEnd = run.frontEnd;
  const std::string& imagePath = image.path;
  const std::string& batchPath = run.workspace.engineBatchFile;
  HandOff end = HandOff::NoPage;
  if (const std::optional<std::string> command = PrepareEngine(frontEnd, imagePath, batchPath)) {
    // A hand-off waiting now was made before this image's engine started.
    RemoveStaleHandOff(run.workspace);
    IdentityOf(FolderPart(imagePath), image.folder);
    const bool provable = PagesCanBeProven(frontEnd.CurrentSettings());
    const EngineRunIdentity identity = run.engineRuns.NewEngineRun(provable);
    const EngineStartMarks marks(EnginePageFolders(frontEnd.CurrentSettings()), batchPath);
    const PageProof proof{identity, {}, run.engineRuns.Folder(), &marks};
    std::vector<std::string> environment;
    if (frontEnd.CurrentSettings().otherAccountUser.empty()) environment = run.engineRuns.EnvironmentOf(identity);
    const EngineJob job{imagePath, *command, batchPath, limitSeconds,
                        marks.Paths(), environment};
    const std::unique_ptr<EngineRun> engine = run.engine.Start(frontEnd, job);
    run.engineRuns.Started(identity, engine->SessionId(), marks.Paths());
    const EngineOutcome outcome = WaitForEngine(frontEnd, *engine, imagePath);
    if (!ReportEngineNotFinished(frontEnd, outcome, batchPath, imagePath, limitSeconds)) {
      const HandOffResult result = TakeHandOff(run, *engine, image, hotFolder, limitSeconds, proof);
      end = result.end;
      // Whatever the engine left running could only hand a page to a later
      // image; without a folder of its own nothing else would tell its page
      // from the next image's.
      if (result.end == HandOff::NoPage || identity.folder.empty()) engine->EndLeftovers();
      ReportHandOff(frontEnd, result, outcome, *command, imagePath);
    }
    if (end == HandOff::Stopped) ReportStopped(frontEnd, *engine, imagePath);
    run.engineRuns.Done(identity, end == HandOff::Converted || end == HandOff::NoText);
  }
  MarkHandled(frontEnd, image, end);
}

}  // namespace vornel::pipeline_detail
