#include "ui_win32/core_actions.h"

#include "association/association_commands.h"
#include "pipeline/hot_folder.h"
#include "settings/settings_store.h"

namespace vornel {

WindowActions CoreWindowActions() {
  WindowActions actions;
  actions.loadSettings = SettingsLoadFrom;
  actions.saveSettings = SettingsSaveTo;
  // Each run starts the real engine in the program's workspace.
  actions.runOnce = [](FrontEnd& frontEnd) {
    HiddenEngineRunner engine;
    RunOnce(frontEnd, ProgramWorkspace(), engine);
  };
  actions.runLoop = [](FrontEnd& frontEnd) {
    HiddenEngineRunner engine;
    RunLoop(frontEnd, ProgramWorkspace(), engine);
  };
  actions.requestStop = RequestStop;
  actions.createFileType = [](FrontEnd& frontEnd) { RegisterOwnFileType(frontEnd); };
  actions.saveAssociation = SaveHtmAssociation;
  actions.applyAssociation = AssociateHtmWithOwnType;
  actions.restoreAssociation = RestoreHtmAssociation;
  actions.resetAssociation = ResetHtmAssociation;
  return actions;
}

}  // namespace vornel
