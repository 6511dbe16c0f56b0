#include "platform/user_config.h"
#include "platform/user_config_system.h"

#include "platform/fs.h"
#include "platform/handle_win32.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/wide_win32.h"

#include <cstdlib>

namespace vornel {
namespace {

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         path.rfind("\\\\", 0) == 0;
}

// An environment variable in UTF-8, read wide: a profile folder may be
// named outside the ANSI code page. Empty when unset.
std::string EnvironmentValue(const char* name) {
  const std::wstring wideName = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length == 0 || length >= size) return {};
  value.resize(length);
  return Utf8(value);
}

// "<variable>\\vornel\\", or under the user's profile when the variable is
// unset or not absolute.
std::string ProfileFolder(const char* variable, const char* underProfile) {
  std::string base;
  if (const std::string value = EnvironmentValue(variable); IsAbsolute(value)) {
    base = value;
  } else if (const std::string profile = EnvironmentValue("USERPROFILE"); IsAbsolute(profile)) {
    base = profile + underProfile;
  }
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return base + "\\vornel\\";
}

}  // namespace

SecretRead ReadSecretFile(const std::string& path, std::string& secret, std::string& error) {
  // A link could point anywhere, so it is not taken as the secret.
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return SecretRead::kMissing;
    error = "cannot open \"" + path + "\": " + SystemErrorText(code);
    return SecretRead::kRefused;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    error = "cannot examine \"" + path + "\": " + SystemErrorText(GetLastError());
    return SecretRead::kRefused;
  }
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    error = "\"" + path + "\" is not a regular file";
    return SecretRead::kRefused;
  }
  if (!ReadAll(file.get(), secret)) {
    error = "cannot read \"" + path + "\": " + SystemErrorText(GetLastError());
    return SecretRead::kRefused;
  }
  return SecretRead::kRead;
}

std::string UserConfigFolder() { return ProfileFolder("APPDATA", "\\AppData\\Roaming"); }

// State that belongs to this machine stays out of the roaming profile.
std::string UserStateFolder() { return ProfileFolder("LOCALAPPDATA", "\\AppData\\Local"); }

std::string UserDocumentsFolder() {
  wchar_t* path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK && path) {
    folder = Utf8(path);
  }
  CoTaskMemFree(path);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

bool CreatePrivateFolder(const std::string& folder, std::string& error) {
  // Inside the user's profile the inherited access rules already keep other
  // users out.
  if (CreateDirectories(folder)) return true;
  error = "cannot create folder \"" + folder + "\": " + SystemErrorText(GetLastError());
  return false;
}

bool CreateSecretFile(const std::string& folder, const std::string& path, const std::string& fresh,
                      std::string& error) {
  if (!CreateDirectories(folder)) {
    error = "cannot create folder \"" + folder + "\": " + SystemErrorText(GetLastError());
    return false;
  }
  // Written under a private name and moved to the final name without
  // replacing: the file never shows up half-written, and when two processes
  // race the move of the second one fails and it reads what the first wrote.
  const std::string temporary = path + ".new-" + std::to_string(GetCurrentProcessId());
  {
    Handle file(CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() || !WriteAll(file.get(), fresh) || !FlushFileBuffers(file.get()) ||
        !file.Close()) {
      error = "cannot write \"" + temporary + "\": " + SystemErrorText(GetLastError());
      DeleteFileW(WidePath(temporary).c_str());
      return false;
    }
  }
  if (!MoveFileExW(WidePath(temporary).c_str(), WidePath(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    DeleteFileW(WidePath(temporary).c_str());
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
      error = "cannot create \"" + path + "\": " + SystemErrorText(code);
      return false;
    }
  }
  return true;
}

}  // namespace vornel
