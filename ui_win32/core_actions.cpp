#include "ui_win32/core_actions.h"

#include "settings/settings_store.h"

namespace vornel {

WindowActions CoreWindowActions() {
  WindowActions actions;
  actions.loadSettings = SettingsLoadFrom;
  actions.saveSettings = SettingsSaveTo;
  return actions;
}

}  // namespace vornel
