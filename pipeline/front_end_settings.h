#pragma once
// The front end's settings loaded from and saved to "ops.txt" through its
// settings store.

#include <string>

#include "pipeline/front_end.h"
#include "settings/settings_store.h"

namespace vornel {

// Loads "ops.txt" from programFolder over the front end's settings, says in
// its log what could not be taken, empties the run's processed images and
// puts the name from "NameForm.txt" in front of the caption.
void LoadSettingsInto(FrontEnd& frontEnd, SettingsStore& store, const std::string& programFolder);

// Saves the front end's settings to "ops.txt" in programFolder and empties
// the run's processed images, whether or not the save worked. False with
// error as SettingsStore::Save gives it.
bool SaveSettingsOf(FrontEnd& frontEnd, SettingsStore& store, const std::string& programFolder,
                    std::string& error);

}  // namespace vornel
