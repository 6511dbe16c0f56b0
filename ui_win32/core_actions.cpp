/*
 * Fills a WindowActions with the core's functions, mostly through lambdas that pass the one
 * FrontEnd as both arguments the settings and association commands take; the run modes capture the
 * workspace by value.
 */
#include "ui_win32/core_actions.h"

#include "association/association_commands.h"
#include "pipeline/engine_runner.h"
#include "pipeline/hot_folder.h"
#include "settings/settings_store.h"

namespace vornel {

WindowActions CoreWindowActions(Workspace workspace) {
  WindowActions actions;
  actions.loadSettings = [](FrontEnd& frontEnd, const std::string& programFolder) {
    SettingsLoadFrom(frontEnd, frontEnd, programFolder);
  };
  // Bound directly, so the core function's signature must fit the field as it stands.
  actions.saveSettings = SettingsSaveTo;
  // Each run starts the real engine in the given workspace.
  actions.runOnce = [workspace](FrontEnd& frontEnd) {
    // A local runner: each run gets a fresh one, gone when RunOnce returns.
    HiddenEngineRunner engine;
    RunOnce(frontEnd, workspace, engine);
  };
  actions.runLoop = [workspace](FrontEnd& frontEnd) {
    HiddenEngineRunner engine;
    RunLoop(frontEnd, workspace, engine);
  };
  actions.requestStop = RequestStop;
  actions.createFileType = [](FrontEnd& frontEnd) { RegisterOwnFileType(frontEnd, frontEnd); };
  actions.saveAssociation = [](FrontEnd& frontEnd) { SaveHtmAssociation(frontEnd, frontEnd); };
  actions.applyAssociation = [](FrontEnd& frontEnd) { AssociateHtmWithOwnType(frontEnd, frontEnd); };
  actions.restoreAssociation = [](FrontEnd& frontEnd) { RestoreHtmAssociation(frontEnd, frontEnd); };
  actions.resetAssociation = [](FrontEnd& frontEnd) { ResetHtmAssociation(frontEnd, frontEnd); };
  return actions;
}

}  // namespace vornel
