#include "pipeline/engine_runner.h"

#include "platform/process.h"
#include "platform/shell.h"
#include "process/hidden_run.h"

namespace vornel {

EngineOutcome HiddenEngineRunner::Run(FrontEnd& frontEnd, const EngineJob& job) {
  const HiddenRunOutcome hidden = RunHidden(BatchCommandLine(job.batchFile), job.limitSeconds, frontEnd, frontEnd);
  sessionId_ = hidden.sessionId;
  switch (hidden.end) {
    case HiddenRunEnd::CouldNotStart:
      return {EngineEnd::NotStarted, {}, hidden.startError};
    case HiddenRunEnd::KilledAtLimit:
      return {EngineEnd::Killed, {}};
    case HiddenRunEnd::Ended:
    case HiddenRunEnd::LeftRunning:
      break;
  }
  return {EngineEnd::Finished, hidden.exitStatus};
}

bool HiddenEngineRunner::StillRunning() { return ProcessSessionRunning(sessionId_); }

void HiddenEngineRunner::EndLeftovers() { KillProcessSession(sessionId_); }

}  // namespace vornel
