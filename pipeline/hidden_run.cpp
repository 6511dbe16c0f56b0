#include "pipeline/hidden_run.h"

namespace vornel {

bool RunHiddenFor(FrontEnd& frontEnd, const std::string& commandLine, int limitSeconds,
                  HiddenRunOutcome* outcome) {
  const Settings& settings = frontEnd.CurrentSettings();
  const HiddenRunAccount account{settings.otherAccountUser, settings.otherAccountDomain,
                                 settings.otherAccountPassword};
  // STOP is looked at before the waiting events run, so a stop pressed during
  // a dispatch is seen after the next slice.
  auto waitHook = [&frontEnd] {
    if (frontEnd.CurrentRun().stopRequested) return true;
    frontEnd.DispatchEvents();
    return false;
  };
  const HiddenRunOutcome result = RunHidden(commandLine, limitSeconds, account, waitHook);
  if (result.end == HiddenRunEnd::KilledAtLimit) frontEnd.AddLog("Terminate Process " + commandLine);
  if (outcome) *outcome = result;
  return result.Succeeded();
}

}  // namespace vornel
