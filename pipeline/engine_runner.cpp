#include "pipeline/engine_runner.h"

#include "platform/process.h"
#include "platform/shell.h"
#include "process/hidden_run.h"

namespace vornel {
namespace {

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

// A run done before Start returned; what it left running is the runner's
// (none when it did not start).
class FinishedRun : public EngineRun {
 public:
  FinishedRun(EngineRunner* runner, EngineOutcome outcome) : runner_(runner), outcome_(std::move(outcome)) {}
  std::optional<EngineOutcome> Poll(FrontEnd&) override { return outcome_; }
  bool StillRunning() override { return runner_ && runner_->StillRunning(); }
  void EndLeftovers() override {
    if (runner_) runner_->EndLeftovers();
  }

 private:
  EngineRunner* runner_;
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

std::unique_ptr<EngineRun> EngineRunner::Start(FrontEnd& frontEnd, const EngineJob& job) {
  const EngineOutcome outcome = Run(frontEnd, job);
  return std::make_unique<FinishedRun>(this, outcome);
}

std::unique_ptr<EngineRun> HiddenEngineRunner::Start(FrontEnd& frontEnd, const EngineJob& job) {
  auto run = std::make_unique<HiddenEngineRun>();
  std::string error;
  if (!run->Start(frontEnd, job, error)) {
    return std::make_unique<FinishedRun>(nullptr, EngineOutcome{EngineEnd::NotStarted, {}, error});
  }
  return run;
}

EngineOutcome HiddenEngineRunner::Run(FrontEnd& frontEnd, const EngineJob& job) {
  const HiddenRunOutcome hidden = RunHidden(BatchCommandLine(job.batchFile), job.limitSeconds, frontEnd, frontEnd);
  sessionId_ = hidden.sessionId;
  return OutcomeOf(hidden);
}

bool HiddenEngineRunner::StillRunning() { return ProcessSessionRunning(sessionId_); }

void HiddenEngineRunner::EndLeftovers() { KillProcessSession(sessionId_); }

}  // namespace vornel
