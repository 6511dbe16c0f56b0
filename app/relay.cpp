#include "app/relay.h"

#include "association/saved_association.h"
#include "pipeline/hand_off.h"
#include "pipeline/own_files.h"
#include "pipeline/page_acceptance.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/run_lock.h"
#include "platform/working_folder.h"
#include "settings/settings_store.h"

namespace vornel {
namespace {

// Opens the page with the application saved before the program took ".htm"
// over; false when none is saved or it could not be started.
bool OpenForTheUser(const std::string& page) {
  const auto fileType = SavedHtmFileType(WorkingFolder());
  return fileType && OpenWithFileType(*fileType, page);
}

// True when the page can be the engine's by the rule the running copy
// applies, with the settings the running copy works with.
bool CanBeTheEnginesPage(const std::string& page) {
  const Settings settings = SettingsStore().Load(WorkingFolder(), Settings()).settings;
  return CheckPageOrigin(settings, page).refusal.empty();
}

}  // namespace

int RunRelay(const std::string& firstArgument) {
  // Only a plain file can be a page: a FIFO or device would block the
  // running copy that reads it.
  if (firstArgument.empty() || !IsRegularFile(firstArgument)) return 0;
  // The running copy has a current directory of its own: it gets the path
  // resolved against ours.
  const std::string here = IsAbsolutePath(firstArgument) ? std::string() : CurrentDirectory();
  if (!IsAbsolutePath(firstArgument) && here.empty()) return 0;
  const std::string page = here.empty() ? firstArgument : here + kPathSeparator + firstArgument;

  const bool runWaits = RunLockHeld(OwnFilePath(kRunLockFileName));
  if (!runWaits) {
    // Nobody waits for a page: it is the user's, opened as before button (3).
    if (OpenForTheUser(page)) return 0;
  } else if (!CanBeTheEnginesPage(page)) {
    // Handed over, it would only be refused; it must not crowd the engine's.
    if (!OpenForTheUser(page)) Beep();
    return 0;
  }
  // The engine of a slot other than the first tells its slot through the
  // environment it passed on; a value that names no slot is outside input
  // and counts as none.
  const int slot = EngineSlotOf(EnvironmentVariable(kEngineSlotVariable));
  if (!HandOverPage(page, OwnFilePath(SlotHandOffFileName(slot)))) Beep();
  return 0;
}

}  // namespace vornel
