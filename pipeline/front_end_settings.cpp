/*
 * Loads the settings through the store over the front end's own, logs each warning the load gave,
 * and puts the form's name in front of the caption when there is one; saving hands the current
 * settings to the store.
 */
#include "pipeline/front_end_settings.h"

namespace vornel {

void LoadSettingsInto(FrontEnd& frontEnd, SettingsStore& store, const std::string& programFolder) {
  LoadedSettings loaded = store.Load(programFolder, frontEnd.CurrentSettings());
  frontEnd.CurrentSettings() = std::move(loaded.settings);
  for (const std::string& warning : loaded.warnings) frontEnd.AddLog(warning);

  RunState& run = frontEnd.CurrentRun();
  if (const auto name = FormName()) run.caption = *name + " - " + run.caption;
}

bool SaveSettingsOf(FrontEnd& frontEnd, SettingsStore& store, const std::string& programFolder,
                    std::string& error) {
  return store.Save(frontEnd.CurrentSettings(), programFolder, error);
}

}  // namespace vornel
