#include "ui_win32/core_actions.h"

#include "association/association_commands.h"
#include "pipeline/hot_folder.h"
#include "settings/settings_store.h"

namespace vornel {

WindowActions CoreWindowActions() {
  WindowActions actions;
  actions.loadSettings = SettingsLoadFrom;
  actions.saveSettings = SettingsSaveTo;
  actions.runOnce = RunOnce;
  actions.runLoop = RunLoop;
  actions.requestStop = RequestStop;
  actions.createFileType = [](FrontEnd& frontEnd) { RegisterOwnFileType(frontEnd); };
  actions.saveAssociation = SaveHtmAssociation;
  actions.applyAssociation = AssociateHtmWithOwnType;
  actions.restoreAssociation = RestoreHtmAssociation;
  actions.resetAssociation = ResetHtmAssociation;
  return actions;
}

}  // namespace vornel
