#include "settings/settings_store.h"

#include <charconv>
#include <optional>
#include <vector>

#include "files/text_files.h"
#include "platform/atomic_write.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/user_config.h"
#include "settings/password_protection.h"

namespace vornel {
namespace {

constexpr const char* kKeyDirImg = "EditDirImg.Text";
constexpr const char* kKeyCmdFR = "EditCmdFR.Text";
constexpr const char* kKeyPathSaveHtml = "EditPathSaveHtml.Text";
constexpr const char* kKeyDelImg = "CheckBoxDelImg.Checked";
constexpr const char* kKeySaveHtml = "CBoxSaveHtml.Checked";
constexpr const char* kKeyDivDir = "CkBoxDivDir.Checked";
constexpr const char* kKeyTestDirPage = "CBoxTestDirPage.Checked";
constexpr const char* kKeyMaxWait = "SpinEditMaxWait.Value";
constexpr const char* kKeyDomain = "EditDomain.Text";
constexpr const char* kKeyUserName = "EditUserName.Text";
constexpr const char* kKeyPassword = "EditPassword.Text";
constexpr const char* kKeyEnginePageFolders = "EnginePageFolders";

// The value of the first line whose name (the part before its first "=")
// equals key ignoring letter case; empty when no line has it.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& key) {
  const std::string wanted = AnsiUpperCase(key);
  for (const auto& line : lines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (AnsiUpperCase(line.substr(0, eq)) == wanted) return line.substr(eq + 1);
  }
  return {};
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
std::string RevealPassword(const std::string& stored, FrontEnd& frontEnd) {
  if (!IsProtectedForm(stored)) return stored;
  std::string key;
  std::string reason;
  if (ReadUserSecret(kPasswordKeyFileName, key, reason)) {
    if (auto password = UnprotectPassword(stored, key)) return *password;
    reason = "it was protected with another key or has been changed";
  }
  frontEnd.AddLog("Ошибка , пароль в ops.txt не удалось расшифровать: " + reason);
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

void LoadFromFile(FrontEnd& frontEnd, const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    frontEnd.AddLog("Ошибка , не удалось прочитать файл настроек " + path);
    return;
  }
  const std::vector<std::string> lines = SplitLines(bytes);
  WindowState& state = frontEnd.State();

  state.EditDirImg = ValueOf(lines, kKeyDirImg);
  state.EditCmdFR = ValueOf(lines, kKeyCmdFR);
  state.EditPathSaveHtml = ValueOf(lines, kKeyPathSaveHtml);
  state.EditDomain = ValueOf(lines, kKeyDomain);
  state.EditUserName = ValueOf(lines, kKeyUserName);
  state.EditPassword = RevealPassword(ValueOf(lines, kKeyPassword), frontEnd);
  state.EnginePageFolders = ValueOf(lines, kKeyEnginePageFolders);

  // An empty value keeps the design default; a value that is not an integer
  // keeps it too and is named in the log.
  auto number = [&](const char* key) -> std::optional<int> {
    const std::string value = ValueOf(lines, key);
    if (value.empty()) return std::nullopt;
    const auto parsed = ParseInteger(value);
    if (!parsed) frontEnd.AddLog(std::string("Ошибка , неверное число в ops.txt: ") + key + "=" + value);
    return parsed;
  };
  // A check box is set when the lowest 8 bits of its number are not all zero.
  auto checkBox = [&](const char* key, bool& member) {
    if (const auto value = number(key)) member = (*value & 0xFF) != 0;
  };
  if (const auto value = number(kKeyMaxWait)) state.SpinEditMaxWait = *value;
  checkBox(kKeyDelImg, state.CheckBoxDelImg);
  checkBox(kKeySaveHtml, state.CBoxSaveHtml);
  checkBox(kKeyDivDir, state.CkBoxDivDir);
  checkBox(kKeyTestDirPage, state.CBoxTestDirPage);
}

}  // namespace

void SettingsLoad(FrontEnd& frontEnd) { SettingsLoadFrom(frontEnd, ProgramFolder()); }

bool SettingsSave(FrontEnd& frontEnd, std::string& error) {
  return SettingsSaveTo(frontEnd, ProgramFolder(), error);
}

void SettingsLoadFrom(FrontEnd& frontEnd, const std::string& programFolder) {
  WindowState& state = frontEnd.State();
  const std::string path = programFolder + kSettingsFileName;
  if (FileExists(path)) {
    LoadFromFile(frontEnd, path);
  } else {
    state.EditDirImg = programFolder;
  }

  state.ProcessedImages.Clear();

  if (FileExists(kCaptionFileName)) {
    const std::string name = ReplaceAll(LoadTextRetry(kCaptionFileName), "\r\n", "");
    state.Caption = name + " - " + state.Caption;
  }
}

bool SettingsSaveTo(FrontEnd& frontEnd, const std::string& programFolder, std::string& error) {
  WindowState& state = frontEnd.State();
  std::string password;
  std::string passwordError;
  const bool passwordSaved = ProtectedPassword(state.EditPassword, password, passwordError);

  std::vector<std::string> lines = {
      std::string(kKeyDirImg) + "=" + OneLine(state.EditDirImg),
      std::string(kKeyCmdFR) + "=" + OneLine(state.EditCmdFR),
      std::string(kKeyPathSaveHtml) + "=" + OneLine(state.EditPathSaveHtml),
      std::string(kKeyDelImg) + "=" + Flag(state.CheckBoxDelImg),
      std::string(kKeySaveHtml) + "=" + Flag(state.CBoxSaveHtml),
      std::string(kKeyDivDir) + "=" + Flag(state.CkBoxDivDir),
      std::string(kKeyTestDirPage) + "=" + Flag(state.CBoxTestDirPage),
      std::string(kKeyMaxWait) + "=" + std::to_string(state.SpinEditMaxWait),
      std::string(kKeyDomain) + "=" + OneLine(state.EditDomain),
      std::string(kKeyUserName) + "=" + OneLine(state.EditUserName),
      std::string(kKeyPassword) + "=" + password,
  };
  // Set by hand for engines that write their pages elsewhere; kept, and
  // left out while unset.
  if (!state.EnginePageFolders.empty()) {
    lines.push_back(std::string(kKeyEnginePageFolders) + "=" + OneLine(state.EnginePageFolders));
  }
  const std::string path = programFolder + kSettingsFileName;
  SystemErrorInfo writeError;
  const bool written = ReplaceFileAtomically(path, JoinLines(lines), writeError);

  state.ProcessedImages.Clear();

  error.clear();
  if (!written) error = "Cannot create file \"" + path + "\". " + writeError.text;
  if (!passwordSaved) {
    if (!error.empty()) error += "\n";
    error += "The password was not saved: " + passwordError;
  }
  return written && passwordSaved;
}

}  // namespace vornel
