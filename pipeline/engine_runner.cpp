#include "pipeline/engine_runner.h"

#include "pipeline/hidden_run.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace vornel {

EngineOutcome HiddenEngineRunner::Run(FrontEnd& frontEnd, const EngineJob& job) {
  HiddenRunOutcome hidden;
  RunHiddenFor(frontEnd, BatchCommandLine(job.batchFile), job.limitSeconds, &hidden);
  sessionId_ = hidden.sessionId;
  switch (hidden.end) {
    case HiddenRunEnd::NotStarted:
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
