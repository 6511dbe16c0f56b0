#pragma once
// What the window's creation, destruction and buttons do beyond the
// window itself: load and save the settings, the run modes and the
// association commands. Passed in, so that the window can be built and
// driven on its own; CoreWindowActions() binds them to the core.

#include <functional>
#include <memory>
#include <string>

#include "pipeline/front_end.h"
#include "pipeline/hot_folder_run.h"

namespace vornel {

struct WindowActions {
  using Action = std::function<void(FrontEnd&)>;
  // Loads "ops.txt" from the program folder (with its trailing separator).
  std::function<void(FrontEnd&, const std::string& programFolder)> loadSettings;
  // Saves it there; false with error for the error box.
  std::function<bool(FrontEnd&, const std::string& programFolder, std::string& error)> saveSettings;
  // Starts a run, which the window then drives in steps; raises the error
  // that keeps it from starting.
  std::function<std::unique_ptr<HotFolderRun>(FrontEnd&, RunMode)> startRun;
  Action requestStop;
  Action createFileType;
  Action saveAssociation;
  Action applyAssociation;
  Action restoreAssociation;
  Action resetAssociation;
};

}  // namespace vornel
