#include "settings/settings_store.h"

#include <charconv>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "files/text_files.h"
#include "platform/atomic_write.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/user_config.h"
#include "platform/working_folder.h"
#include "settings/password_protection.h"
#include "settings/setting_bindings.h"

namespace vornel {
namespace {

// The password is stored protected (see ProtectedPassword).
bool IsPassword(const SettingBinding& setting) {
  const auto* text = std::get_if<std::string Settings::*>(&setting.member);
  return text && *text == &Settings::otherAccountPassword;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line "name=value" split at its first "=", without the blanks around the
// name and those between "=" and the value (a hand-edited "name = value").
// False for a line without "=".
bool SplitSetting(const std::string& line, std::string& name, std::string& value) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::size_t first = 0;
  std::size_t last = eq;
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  std::size_t valueStart = eq + 1;
  while (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
  name = line.substr(first, last - first);
  value = line.substr(valueStart);
  return true;
}

// The value of the first line whose name equals key ignoring letter case;
// empty when no line has it.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& key) {
  const std::string wanted = UpperCase(key);
  std::string name;
  std::string value;
  for (const auto& line : lines) {
    if (SplitSetting(line, name, value) && UpperCase(name) == wanted) return value;
  }
  return {};
}

// True when some line names a setting: a file without any is not a settings
// file that could be read (binary junk, an unknown encoding).
bool HoldsAnySetting(const std::vector<std::string>& lines) {
  std::string name;
  std::string value;
  for (const auto& line : lines) {
    if (!SplitSetting(line, name, value)) continue;
    for (const SettingBinding& setting : SettingBindings())
      if (UpperCase(name) == UpperCase(StoredKey(setting))) return true;
  }
  return false;
}

// A decimal integer: an optional sign, then digits only, within 32 bits.
std::optional<int> ParseInteger(const std::string& text) {
  std::size_t start = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) start = 1;
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  // from_chars takes a "-" but not a "+".
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  int value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The stored value back as the password. A protected form that cannot be
// opened here is taken as the password itself, as a clear-text value is;
// the log then says why, without the value.
std::string RevealPassword(const std::string& stored, std::vector<std::string>& warnings,
                           std::string& unopenedPassword) {
  unopenedPassword.clear();
  if (!IsProtectedPassword(stored)) return stored;
  std::string key;
  std::string reason;
  if (ReadUserSecret(kPasswordKeyFileName, key, reason)) {
    if (auto password = UnprotectPassword(stored, key)) return *password;
    reason = "it was protected with another key or has been changed";
  }
  warnings.push_back("Ошибка , пароль в ops.txt не удалось расшифровать: " + reason);
  unopenedPassword = stored;
  return stored;
}

// The protected form of the password, always one line whatever the password
// holds. An empty password is stored empty and needs no key.
bool ProtectedPassword(const std::string& password, std::string& stored, std::string& error) {
  stored.clear();
  if (password.empty()) return true;
  const auto fresh = NewPasswordKey();
  std::string key;
  if (!fresh) {
    error = "the encryption library could not be initialised";
    return false;
  }
  if (!LoadOrCreateUserSecret(kPasswordKeyFileName, *fresh, key, error)) return false;
  if (key.size() != PasswordKeySize()) {
    error = "\"" + UserConfigFolder() + kPasswordKeyFileName + "\" is not a key";
    return false;
  }
  auto protectedForm = ProtectPassword(password, key);
  if (!protectedForm) {
    error = "the encryption library could not be initialised";
    return false;
  }
  stored = std::move(*protectedForm);
  return true;
}

// A value is one line: whatever follows a line break would be read back as
// lines of their own, so the value ends at the first one.
std::string OneLine(const std::string& value) {
  return value.substr(0, value.find_first_of(std::string("\r\n\0", 3)));
}

std::string Flag(bool checked) { return checked ? "1" : "0"; }

// Loads what can be read. A file that cannot be read at all leaves every
// setting at its default, says so in the log, and is marked so that the next
// save keeps a copy of it; false then.
bool LoadFromFile(const std::string& path, LoadedSettings& loaded, bool& fileUnread,
                  std::string& unopenedPassword) {
  Settings& settings = loaded.settings;
  std::vector<std::string>& warnings = loaded.warnings;
  const std::string unread = "Ошибка , не удалось прочитать файл настроек " + path;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    warnings.push_back(unread);
    fileUnread = true;
    return false;
  }
  // Saved by an editor as UTF-8 or UTF-16, with or without a byte-order mark.
  const std::string text = TextInUtf8(bytes);
  const std::vector<std::string> lines = SplitLines(text);
  if (text.find('\0') != std::string::npos || (!lines.empty() && !HoldsAnySetting(lines))) {
    warnings.push_back(unread + ": в нём нет ни одной настройки, при сохранении он будет скопирован в " +
                    path + kBackupSuffix);
    fileUnread = true;
    return false;
  }

  // Texts first, then numbers, then check boxes, each in the file's order.
  for (const SettingBinding& setting : SettingBindings()) {
    if (const auto* member = std::get_if<std::string Settings::*>(&setting.member)) {
      const std::string value = ValueOf(lines, StoredKey(setting));
      settings.*(*member) = IsPassword(setting) ? RevealPassword(value, warnings, unopenedPassword) : value;
    }
  }
  // An empty value keeps the design default; a value that is not an integer
  // within the setting's range keeps it too and is named in the log.
  auto number = [&](const SettingBinding& setting, int lowest, int highest) -> std::optional<int> {
    const std::string value = ValueOf(lines, StoredKey(setting));
    if (value.empty()) return std::nullopt;
    const auto parsed = ParseInteger(value);
    if (parsed && *parsed <= highest && *parsed >= lowest) return parsed;
    warnings.push_back("Ошибка , неверное число в ops.txt: " + StoredKey(setting) + "=" + value);
    return std::nullopt;
  };
  for (const SettingBinding& setting : SettingBindings()) {
    if (const auto* member = std::get_if<int Settings::*>(&setting.member)) {
      if (const auto value = number(setting, setting.lowest, setting.highest)) {
        settings.*(*member) = *value;
      }
    }
  }
  // A check box is set when the lowest 8 bits of its number are not all zero.
  constexpr int kAnyNumber = std::numeric_limits<int>::max();
  for (const SettingBinding& setting : SettingBindings()) {
    if (const auto* member = std::get_if<bool Settings::*>(&setting.member)) {
      if (const auto value = number(setting, -kAnyNumber, kAnyNumber)) {
        settings.*(*member) = (*value & 0xFF) != 0;
      }
    }
  }
  return true;
}

// Copies a settings file that could not be read to "ops.txt.bak" before it is
// saved over. False, with error for the error box, when no copy can be kept.
bool KeepUnreadFile(const std::string& path, std::string& error) {
  if (!FileExists(path)) return true;
  const std::string backup = path + kBackupSuffix;
  std::string bytes;
  SystemErrorInfo copyError;
  if (!ReadWholeFile(path, bytes)) {
    error = "\"" + path + "\" could not be read, and is not saved over without a copy.";
    return false;
  }
  if (!ReplaceFileAtomically(backup, bytes, copyError)) {
    error = "Cannot create file \"" + backup + "\". " + copyError.text +
            "\n\"" + path + "\" could not be read, and is not saved over without a copy.";
    return false;
  }
  return true;
}

}  // namespace

LoadedSettings SettingsStore::Load(const std::string& programFolder, const Settings& base) {
  LoadedSettings loaded{base, {}};
  // What the store remembers is of this load only.
  fileUnread_ = false;
  unopenedPassword_.clear();
  const std::string path = programFolder + kSettingsFileName;
  // Without a file that can be read, the hot folder is the program folder.
  const bool firstStart = !FileExists(path);
  if (firstStart || !LoadFromFile(path, loaded, fileUnread_, unopenedPassword_)) {
    loaded.settings.hotFolder = programFolder;
  }
  // A first start says which engine it takes and why, as the user may
  // expect another one (or none) there.
  if (firstStart) {
    const DefaultEngine engine = ChooseDefaultEngine();
    if (loaded.settings.engineCommand == engine.commandLine) loaded.warnings.push_back(engine.note);
  }
  // An installed copy's working folder is hidden in the user's profile: its
  // first start gives it a hot folder the user sees, in the documents.
  if (firstStart && WorkingInUserFolder()) {
    if (const std::string documents = UserDocumentsFolder(); !documents.empty()) {
      const std::string scans = documents + kPathSeparator + kDefaultScansFolderName;
      const bool existed = DirectoryExists(scans);
      if (existed || CreateDirectories(scans)) {
        loaded.settings.hotFolder = scans;
        if (!existed) loaded.warnings.push_back("Создана папка для сканов " + scans);
      }
    }
  }
  return loaded;
}

std::optional<std::string> FormName() {
  if (!FileExists(kCaptionFileName)) return std::nullopt;
  return ReplaceAll(LoadTextRetry(kCaptionFileName), "\r\n", "");
}

bool SettingsStore::Save(const Settings& settings, const std::string& programFolder, std::string& error) {
  const std::string path = programFolder + kSettingsFileName;
  if (fileUnread_ && !KeepUnreadFile(path, error)) return false;

  std::string password;
  std::string passwordError;
  bool passwordSaved = true;
  if (!unopenedPassword_.empty() && settings.otherAccountPassword == unopenedPassword_) {
    // A stored value that could not be opened here (its key is missing or
    // was refused) is kept exactly as it was: with its key it opens again,
    // protected once more it never could.
    password = OneLine(settings.otherAccountPassword);
  } else {
    passwordSaved = ProtectedPassword(settings.otherAccountPassword, password, passwordError);
  }

  std::vector<std::string> lines;
  for (const SettingBinding& setting : SettingBindings()) {
    std::string value;
    if (IsPassword(setting)) {
      value = password;
    } else if (const auto* text = std::get_if<std::string Settings::*>(&setting.member)) {
      if (setting.onlyWhenSet && (settings.*(*text)).empty()) continue;
      value = OneLine(settings.*(*text));
    } else if (const auto* flag = std::get_if<bool Settings::*>(&setting.member)) {
      value = Flag(settings.*(*flag));
    } else {
      const int number = settings.*std::get<int Settings::*>(setting.member);
      if (setting.onlyWhenSet && number == 0) continue;
      value = std::to_string(number);
    }
    lines.push_back(StoredKey(setting) + "=" + value);
  }
  SystemErrorInfo writeError;
  const bool written = ReplaceFileAtomically(path, TextFileBytes(JoinLines(lines)), writeError);
  if (written) fileUnread_ = false;

  error.clear();
  if (!written) error = "Cannot create file \"" + path + "\". " + writeError.text;
  if (!passwordSaved) {
    if (!error.empty()) error += "\n";
    error += "The password was not saved: " + passwordError;
  }
  return written && passwordSaved;
}

}  // namespace vornel
