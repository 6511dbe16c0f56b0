/*
 * Runs the engine's batch file for one image as a hidden run and reports its end as an engine
 * outcome. HiddenEngineRunner::Start makes a HiddenEngineRun and tries to start it; when that
 * fails, the caller gets a NotStartedRun instead, which holds the system's error and has nothing
 * running. The pass then polls either kind the same way in its steps.
 */
#include "pipeline/engine_runner.h"

#include <utility>

#include "platform/process.h"
#include "platform/shell.h"
#include "process/hidden_run.h"

namespace vornel {
namespace {

// Both Ended and LeftRunning fall through to Finished with the hidden run's exit status; only a
// start failure carries an error, and a kill at the limit carries no status.
EngineOutcome OutcomeOf(const HiddenRunOutcome& hidden) {
  switch (hidden.end) {
    case HiddenRunEnd::CouldNotStart:
      return {EngineEnd::NotStarted, {}, hidden.startError};
    case HiddenRunEnd::KilledAtLimit:
      return {EngineEnd::Killed, {}, {}};
    case HiddenRunEnd::Ended:
    case HiddenRunEnd::LeftRunning:
      break;
  }
  return {EngineEnd::Finished, hidden.exitStatus, {}};
}

// A batch that could not be started: nothing of it runs.
class NotStartedRun : public EngineRun {
 public:
  explicit NotStartedRun(std::string error) : outcome_{EngineEnd::NotStarted, {}, std::move(error)} {}
  std::optional<EngineOutcome> Poll(FrontEnd&) override { return outcome_; }
  bool StillRunning() override { return false; }
  void EndLeftovers() override {}

 private:
  EngineOutcome outcome_;
};

// The batch of one image run hidden, looked at without waiting.
class HiddenEngineRun : public EngineRun {
 public:
  bool Start(FrontEnd& frontEnd, const EngineJob& job, std::string& error) {
    return run_.Start(BatchCommandLine(job.batchFile), job.environment, job.limitSeconds,
                      frontEnd.RunAccount(), error);
  }
  std::optional<EngineOutcome> Poll(FrontEnd& frontEnd) override {
    // The stop request goes to the hidden run on each look; an empty answer means the batch still
    // runs within its limit.
    const std::optional<HiddenRunOutcome> hidden = run_.Poll(frontEnd.StopRequested(), frontEnd);
    if (!hidden) return std::nullopt;
    return OutcomeOf(*hidden);
  }
  bool StillRunning() override { return ProcessSessionRunning(run_.SessionId()); }
  void EndLeftovers() override { KillProcessSession(run_.SessionId()); }
  int SessionId() const override { return run_.SessionId(); }

 private:
  HiddenRun run_;
};

}  // namespace

std::unique_ptr<EngineRun> HiddenEngineRunner::Start(FrontEnd& frontEnd, const EngineJob& job) {
  auto run = std::make_unique<HiddenEngineRun>();
  std::string error;
  // A failed start still yields a run object, so the caller sees NotStarted on its first poll
  // instead of getting a null pointer.
  if (!run->Start(frontEnd, job, error)) return std::make_unique<NotStartedRun>(error);
  return run;
}

}  // namespace vornel
