#include "window_layout/core_actions.h"

#include <memory>

#include "association/association_commands.h"
#include "pipeline/engine_runner.h"
#include "pipeline/front_end_settings.h"
#include "pipeline/hot_folder.h"

namespace vornel {

WindowActions CoreWindowActions(Workspace workspace) {
  WindowActions actions;
  // The store remembers from the load what the save must keep.
  auto store = std::make_shared<SettingsStore>();
  actions.loadSettings = [store](FrontEnd& frontEnd, const std::string& programFolder) {
    LoadSettingsInto(frontEnd, *store, programFolder);
  };
  actions.saveSettings = [store](FrontEnd& frontEnd, const std::string& programFolder, std::string& error) {
    return SaveSettingsOf(frontEnd, *store, programFolder, error);
  };
  // Each run starts the real engine in the given workspace.
  auto engine = std::make_shared<HiddenEngineRunner>();
  actions.startRun = [workspace, engine](FrontEnd& frontEnd, RunMode mode) {
    return std::make_unique<HotFolderRun>(frontEnd, workspace, *engine, mode);
  };
  actions.requestStop = RequestStop;
  // Each association button says in the log what it did; when it failed its
  // error line is there already.
  using Command = std::string (*)(RunControl&, LogSink&);
  auto button = [](Command command) {
    return [command](FrontEnd& frontEnd) {
      if (const std::string line = command(frontEnd, frontEnd); !line.empty()) frontEnd.AddLog(line);
    };
  };
  actions.createFileType = button(RegisterOwnFileType);
  actions.saveAssociation = button(SaveHtmAssociation);
  actions.applyAssociation = button(AssociateHtmWithOwnType);
  actions.restoreAssociation = button(RestoreHtmAssociation);
  actions.resetAssociation = button(ResetHtmAssociation);
  return actions;
}

}  // namespace vornel
