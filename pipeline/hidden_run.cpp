#include "pipeline/hidden_run.h"

namespace vornel {

bool RunHiddenFor(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds,
                  HiddenRunOutcome* outcome) {
  const WindowState& state = frontEnd.State();
  const HiddenRunAccount account{state.EditUserName, state.EditDomain, state.EditPassword};
  // STOP is looked at before the waiting events run, so a stop pressed during
  // a dispatch is seen after the next slice.
  auto waitHook = [&frontEnd] {
    if (frontEnd.State().StopRequested) return true;
    frontEnd.DispatchEvents();
    return false;
  };
  const HiddenRunOutcome result = RunHidden(commandLine, limitSeconds, account, waitHook);
  if (result.end == HiddenRunEnd::KilledAtLimit) frontEnd.AddLog("Terminate Process " + commandLine);
  if (outcome) *outcome = result;
  return result.Succeeded();
}

}  // namespace vornel
