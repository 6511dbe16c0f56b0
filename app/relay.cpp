#include "app/relay.h"

#include "association/saved_association.h"
#include "pipeline/hand_off.h"
#include "pipeline/engine_runs.h"
#include "pipeline/own_files.h"
#include "pipeline/workspace.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/run_lock.h"
#include "platform/working_folder.h"

namespace vornel {

int RunRelay(const std::string& firstArgument) {
  // Only a plain file can be a page: a FIFO or device would block the
  // running copy that reads it.
  if (firstArgument.empty() || !IsRegularFile(firstArgument)) return 0;
  // The running copy has a current directory of its own: it gets the path
  // resolved against ours.
  const std::string here = IsAbsolutePath(firstArgument) ? std::string() : CurrentDirectory();
  if (!IsAbsolutePath(firstArgument) && here.empty()) return 0;
  const std::string page = here.empty() ? firstArgument : here + kPathSeparator + firstArgument;

  // Nobody waits for a page: it is the user's, opened as before button (3).
  // While a run waits, the running copy alone judges every page (it opens
  // the user's own for the user): the relay reads no settings.
  if (!RunLockHeld(OwnFilePath(kRunLockFileName)) && OpenForTheUser(WorkingFolder(), page)) return 0;
  // The engine tells its slot and its run through the environment it passed
  // on; values that name none are outside input and count as none.
  const int slot = EngineSlotOf(EnvironmentVariable(kEngineSlotVariable));
  const std::string token = EnvironmentVariable(kEngineRunVariable).value_or(std::string());
  // The slot's hand-off file in the folder of the program's own files, named
  // as the runner names it.
  const std::string handOffFile = SlotHandOffFile(WorkspaceIn(OwnFilesFolder()), slot);
  if (!HandOverPage(page, handOffFile, IsEngineRunToken(token) ? token : std::string())) {
    Beep();
  }
  return 0;
}

}  // namespace vornel
