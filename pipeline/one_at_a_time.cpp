#include "pipeline/one_at_a_time.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "pipeline/hand_off.h"
#include "pipeline/hot_folder.h"
#include "platform/clock.h"
#include "platform/path_parts.h"

namespace vornel::pipeline_detail {
namespace {

// Waits for the image's page and converts it. Only a page that can be this
// image's result is taken (see CheckHandedPage); any other is reported once,
// left where it is, and the wait goes on. The wait ends at the limit, or
// once nothing of the engine runs any more and the grace has passed without
// a hand-off, whatever the engine's exit status.
HandOffResult TakeHandOff(const Run& run, const HandedImage& image, const std::string& hotFolder,
                          int limitSeconds, const EngineStartMarks& marks) {
  FrontEnd& frontEnd = run.frontEnd;
  const std::string& imagePath = image.path;
  const std::string& handOffFile = run.workspace.handOffFile;
  const std::string message = "жду распознавание файла." + imagePath;
  const std::uint32_t start = TickCount();
  const std::int64_t limitMs = static_cast<std::int64_t>(limitSeconds) * 1000;
  const std::int64_t graceMs = std::min<std::int64_t>(kEndedEngineGraceMs, std::max<std::int64_t>(limitMs, 0));
  std::optional<std::uint32_t> quietSince;  // nothing of the engine runs since then
  auto nothingMoreCanCome = [&] {
    if (run.engine.StillRunning()) {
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
    // The first page that can be this image's is taken; the others are
    // reported, each once.
    for (const std::string& line : handed.pages) {
      const PageCheck page = CheckHandedPage(frontEnd.CurrentSettings(), line, marks);
      if (page.refusal.empty()) {
        return {ConvertAndStore(frontEnd, image, page.path, hotFolder, {}), TickCount() - start};
      }
      if (refused.insert(page.path).second) frontEnd.AddLog(RefusalLine(frontEnd, page, imagePath));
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
  if (const std::optional<std::string> command = PrepareEngine(frontEnd, imagePath, batchPath)) {
    // A hand-off waiting now was made before this image's engine started.
    RemoveStaleHandOff(run.workspace);
    IdentityOf(FolderPart(imagePath), image.folder);
    const EngineStartMarks marks(EnginePageFolders(frontEnd.CurrentSettings()), batchPath);
    const EngineOutcome engine =
        run.engine.Run(frontEnd, {imagePath, *command, batchPath, limitSeconds, marks.Paths(), {}});
    if (!ReportEngineNotFinished(frontEnd, engine, batchPath)) {
      const HandOffResult result = TakeHandOff(run, image, hotFolder, limitSeconds, marks);
      if (result.end == HandOff::NoPage) {
        // Whatever the engine left running could only hand a page to a
        // later image.
        run.engine.EndLeftovers();
      }
      ReportHandOff(frontEnd, result, engine, *command, imagePath);
    }
  }
  MarkHandled(frontEnd, image);
}

}  // namespace vornel::pipeline_detail
