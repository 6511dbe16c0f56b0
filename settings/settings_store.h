#pragma once
// "ops.txt" in the program folder and "NameForm.txt" in the current directory.

#include <string>

#include "process/run_control.h"
#include "settings/settings_access.h"

namespace vornel {

inline constexpr const char* kSettingsFileName = "ops.txt";
inline constexpr const char* kCaptionFileName = "NameForm.txt";
// Appended to "ops.txt" for the copy of a file that could not be read.
inline constexpr const char* kBackupSuffix = ".bak";
// The per-user key that protects the stored password (in UserConfigFolder()).
inline constexpr const char* kPasswordKeyFileName = "password.key";

// Loads the settings into the front end's settings, empties the run's
// processed images and prefixes the caption. Anything that cannot be taken from the file keeps its
// design default and is reported in the log; the window opens regardless.
void SettingsLoad(SettingsAccess& state, LogSink& log);
// Writes "ops.txt" and empties the run's processed images. Returns false and fills error
// (a text for the error box, never holding the password) when "ops.txt" could
// not be written, in which case the old file stays whole, or when the password
// could not be protected, in which case it is left out of the file. A
// protected password that could not be opened is written back unchanged. An
// "ops.txt" that could not be read when loaded is first copied to
// "ops.txt.bak"; without that copy nothing is written.
bool SettingsSave(SettingsAccess& state, std::string& error);

// The same with the folder that holds "ops.txt" given (with its trailing
// separator) instead of the working folder.
void SettingsLoadFrom(SettingsAccess& state, LogSink& log, const std::string& programFolder);
bool SettingsSaveTo(SettingsAccess& state, const std::string& programFolder, std::string& error);

}  // namespace vornel
