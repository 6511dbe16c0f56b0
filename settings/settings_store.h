#pragma once
// "ops.txt" in the program folder and "NameForm.txt" in the current directory.

#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace vornel {

inline constexpr const char* kSettingsFileName = "ops.txt";
inline constexpr const char* kCaptionFileName = "NameForm.txt";
// Appended to "ops.txt" for the copy of a file that could not be read.
inline constexpr const char* kBackupSuffix = ".bak";
// The per-user key that protects the stored password (in UserConfigFolder()).
inline constexpr const char* kPasswordKeyFileName = "password.key";
// The hot folder an installed copy makes in the user's documents on its
// first start.
inline constexpr const char* kDefaultScansFolderName = "Сканы";

// What a load found: the settings, and the log lines that say what could
// not be taken from the file.
struct LoadedSettings {
  Settings settings;
  std::vector<std::string> warnings;
};

// "ops.txt" in a program folder (given with its trailing separator), and what
// the store remembers from a load for the next save.
class SettingsStore {
 public:
  // The settings of the file over base: a key the file does not hold, or
  // holds with a value that cannot be taken, keeps base's value and the
  // latter is named in the warnings. Without a file that can be read, the
  // hot folder is the program folder; an installed copy's first start (no
  // file yet) makes "Сканы" in the user's documents its hot folder instead,
  // with a line that names it when it was made. A first start with the
  // default engine command has a line that names the engine and says why it
  // was chosen. The window opens regardless.
  LoadedSettings Load(const std::string& programFolder, const Settings& base);

  // Writes "ops.txt". Returns false and fills error (a text for the error
  // box, never holding the password) when "ops.txt" could not be written, in
  // which case the old file stays whole, or when the password could not be
  // protected, in which case it is left out of the file. A protected password
  // that the last load could not open is written back unchanged. An "ops.txt"
  // that the last load could not read is first copied to "ops.txt.bak";
  // without that copy nothing is written.
  bool Save(const Settings& settings, const std::string& programFolder, std::string& error);

 private:
  // "ops.txt" is there but could not be read: it is copied aside before the
  // next save goes over it.
  bool fileUnread_ = false;
  // The stored password that could not be opened here (its key is missing
  // or refused): saved back unchanged while the field still holds it.
  std::string unopenedPassword_;
};

// The name that "NameForm.txt" in the current directory puts in front of the
// window caption, when the file is there.
std::optional<std::string> FormName();

}  // namespace vornel
