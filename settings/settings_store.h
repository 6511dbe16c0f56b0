#pragma once
// "ops.txt" in the program folder and "NameForm.txt" in the current directory.

#include <string>

#include "settings/front_end.h"

namespace vornel {

// Loads the settings into the front end's state and prefixes the caption.
void SettingsLoad(FrontEnd& frontEnd);
// Writes "ops.txt". Returns false and fills error when it could not be written;
// the old file then stays whole.
bool SettingsSave(FrontEnd& frontEnd, std::string& error);

}  // namespace vornel
