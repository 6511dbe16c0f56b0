#include "platform/open_document.h"

#include "platform/launcher_posix.h"

namespace vornel {

bool OpenDocument(const std::string& path, unsigned limitMs) {
  if (path.empty()) return false;
  // xdg-open takes a word that starts with "-" for an option.
  const std::string target = path[0] == '-' ? "./" + path : path;

  // In a session of its own, as a double click starts it; what it says goes
  // where ours goes. An opener still running at the limit is left to run and
  // reaped in the background once it ends.
  LaunchPlan plan;
  plan.argv = {"xdg-open", target};
  plan.environment = EnvironmentWith({});
  plan.ownSession = true;
  plan.output = ChildStream::Inherit;
  plan.errors = ChildStream::Inherit;
  LaunchedChild opener;
  std::string error;
  if (!opener.Start(plan, error)) return false;
  switch (opener.WaitFor(limitMs)) {
    case WaitResult::Ended: return opener.ExitStatus() == 0;
    case WaitResult::TimedOut: return true;
    case WaitResult::Failed: return false;
  }
  return false;
}

bool OpenDocumentAs(const std::string&, const std::string&) { return false; }

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  LaunchPlan plan;
  plan.argv = argv;
  plan.environment = EnvironmentWith({});
  plan.ownSession = true;
  plan.output = ChildStream::Inherit;
  plan.errors = ChildStream::Inherit;
  LaunchedChild child;
  std::string error;
  return child.Start(plan, error);
}

}  // namespace vornel
