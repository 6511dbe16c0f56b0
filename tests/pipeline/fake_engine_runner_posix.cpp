/*
 * Stands in for the engine under the tick clock. Start picks the image's script, or standard when
 * none is named, and Begin acts it out at once: it stamps the batch file and start marks, writes
 * the page, and hands it over now or queues it in pending_ with a due tick. FakeEngineRun carries
 * the outcome, and each Poll or StillRunning calls Dispatch, so queued hand-overs happen as the
 * clock moves. StillRunning, EndLeftovers and Dispatch share pending_ and leftoverEndTick_.
 */
#include "tests/pipeline/fake_engine_runner.h"

#include <algorithm>

#include "files/find_files.h"
#include "pipeline/engine_runs.h"
#include "pipeline/hand_off.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

namespace vornel::test {

namespace fs = std::filesystem;

FakeEngineRunner::FakeEngineRunner(std::string pageFolder, std::string handOffFile)
    : pageFolder_(std::move(pageFolder)),
      handOffFile_(std::move(handOffFile)),
      startTime_(fs::file_time_type::clock::now()),
      startTick_(TickCount()) {}

fs::file_time_type FakeEngineRunner::Now() const {
  // File time follows the ticks since construction, so moving the fake clock moves file times:
  // 1500 ticks later gives startTime_ plus 1.5 s. The unsigned difference stays right across a
  // tick wrap.
  return startTime_ + std::chrono::milliseconds(TickCount() - startTick_);
}

namespace {

// The value of an environment edit of the job; empty when it has none.
std::string JobVariable(const EngineJob& job, const std::string& name) {
  for (const std::string& edit : job.environment) {
    // rfind at position 0 is a prefix test. The first matching edit wins, and "NAME=" with no
    // value reads the same as no edit.
    if (edit.rfind(name + "=", 0) == 0) return edit.substr(name.size() + 1);
  }
  return {};
}

}  // namespace

std::string FakeEngineRunner::WritePage(const EngineJob& job, const EngineScript& script) {
  // Into the temporary folder the job gives, as an engine does.
  const std::string given = JobVariable(job, "TMPDIR");
  // pageFolder_ already ends in its separator; a given folder gets one added.
  const std::string folder = given.empty() ? pageFolder_ : given + "/";
  // Numbers count across every run of this runner (FR1, then FR2). Pages written beside the image
  // use no number.
  const std::string base = script.besideImage ? WithoutExtension(job.imagePath)
                                              : folder + "FR" + std::to_string(++pageNumber_);
  std::string html = "<html><head><meta charset=\"utf-8\"><title>Fake page</title></head><body>\n";
  html += "<p>Page of " + NamePart(job.imagePath) + "</p>\n";
  const std::string image = ReadFile(job.imagePath);
  // With no newline, find gives npos and the whole file is the first line.
  const std::string firstLine = image.substr(0, image.find('\n'));
  if (!firstLine.empty()) html += "<p>" + firstLine + "</p>\n";
  for (int i = 1; i <= script.pictures; ++i) {
    const std::string picture = base + "_" + std::to_string(i) + ".png";
    WriteFile(picture, "picture " + std::to_string(i) + "\n");
    fs::last_write_time(picture, Now());
    html += "<img src=\"" + NamePart(picture) + "\">\n";
  }
  html += "</body></html>\n";
  const std::string page = base + ".htm";
  // An empty page still gets its pictures and is recorded in pagesWritten.
  WriteFile(page, script.emptyPage ? std::string() : html);
  fs::last_write_time(page, Now());
  pagesWritten.push_back(page);
  return page;
}

namespace {

// One run of the fake: ended at once, or hanging until its limit (killed
// then) or a stop request (left running).
class FakeEngineRun : public EngineRun {
 public:
  FakeEngineRun(FakeEngineRunner& runner, std::optional<EngineOutcome> ended, int limitSeconds)
      : runner_(runner), ended_(std::move(ended)), start_(TickCount()),
        limitMs_(static_cast<std::int64_t>(limitSeconds) * 1000) {}
  std::optional<EngineOutcome> Poll(FrontEnd& frontEnd) override {
    runner_.Dispatch();
    if (ended_) return ended_;
    // The limit is measured from this run's own start: a 3 s limit ends it at 3000 ticks.
    if (static_cast<std::int64_t>(TickCount() - start_) >= limitMs_) return EngineOutcome{EngineEnd::Killed, {}, {}};
    // A stop ends the run as Finished with no exit status and leaves leftovers running.
    if (frontEnd.CurrentRun().stopRequested) return EngineOutcome{EngineEnd::Finished, {}, {}};
    return std::nullopt;
  }
  bool StillRunning() override {
    runner_.Dispatch();
    return runner_.StillRunning();
  }
  void EndLeftovers() override { runner_.EndLeftovers(); }

 private:
  FakeEngineRunner& runner_;
  std::optional<EngineOutcome> ended_;
  std::uint32_t start_;
  std::int64_t limitMs_;
};

}  // namespace

std::unique_ptr<EngineRun> FakeEngineRunner::Start(FrontEnd&, const EngineJob& job) {
  imagesRun.push_back(job.imagePath);
  const auto found = scripts.find(NamePart(job.imagePath));
  const EngineScript& script = found == scripts.end() ? standard : found->second;
  // Begin runs before the run exists, so 0 ms hand-overs are in the hand-off file before the first
  // Poll.
  return std::make_unique<FakeEngineRun>(*this, Begin(job, script), job.limitSeconds);
}

std::optional<EngineOutcome> FakeEngineRunner::Begin(const EngineJob& job, const EngineScript& script) {
  // A failed start writes and stamps nothing and leaves leftoverEndTick_ as the last batch set it.
  if (script.startFailure) return EngineOutcome{EngineEnd::NotStarted, std::nullopt, *script.startFailure};
  // The batch file and the engine's files carry the clock's time, so that
  // which came first is the clock's order, not that of a file system's
  // coarse time stamps.
  fs::last_write_time(job.batchFile, Now() + script.ownFilesAhead);
  for (const std::string& mark : job.startMarks) fs::last_write_time(mark, Now());
  // Set before the hang check, so a hanging batch also gets leftovers.
  leftoverEndTick_ = TickCount() + script.leftoverRunsMs;
  if (script.hangs) return std::nullopt;

  std::string page;
  if (script.writesPage) page = WritePage(job, script);
  if (script.handsInstead) page = *script.handsInstead;
  if (!page.empty()) {
    for (const unsigned atMs : script.handOversAtMs) {
      // The relay passes on the run's token from the environment it got.
      const std::string token = script.handsInstead ? std::string() : JobVariable(job, kEngineRunVariable);
      if (atMs == 0) {
        HandOverPage(page, handOffFile_, token);
      } else {
        // Due tick example: started at tick 10000 with 3500 ms gives 13500.
        pending_.push_back({TickCount() + atMs, page, script.handsOverFromOutside, token});
      }
    }
  }
  return EngineOutcome{EngineEnd::Finished, script.exitStatus, {}};
}

bool FakeEngineRunner::StillRunning() {
  // The signed cast keeps the comparison right when ticks wrap.
  if (static_cast<std::int32_t>(TickCount() - leftoverEndTick_) < 0) return true;
  // Queued hand-overs from inside the session keep the engine counted as running; outside ones
  // don't.
  return std::any_of(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.fromOutside; });
}

void FakeEngineRunner::EndLeftovers() {
  ++leftoversEnded;
  leftoverEndTick_ = TickCount();
  // Hand-overs from outside stay queued and still arrive later.
  std::erase_if(pending_, [](const Pending& p) { return !p.fromOutside; });
}

void FakeEngineRunner::Dispatch() {
  const std::uint32_t now = TickCount();
  std::vector<Pending> due;
  // Due entries are removed first and handed over afterwards, in queued order, so pending_ is not
  // changed while HandOverPage runs.
  std::erase_if(pending_, [&](const Pending& p) {
    // Ticks wrap: due once the difference has not gone negative.
    if (static_cast<std::int32_t>(now - p.dueTick) < 0) return false;
    due.push_back(p);
    return true;
  });
  for (const Pending& p : due) HandOverPage(p.page, handOffFile_, p.token);
}

}  // namespace vornel::test
