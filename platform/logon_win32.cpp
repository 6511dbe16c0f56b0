#include "platform/logon.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <sddl.h>

#include "platform/logon_win32.h"
#include "platform/paths.h"
#include "platform/wide_win32.h"

namespace vornel {
namespace {

using CreateProcessWithLogonWFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR,
                                                      LPWSTR, DWORD, LPVOID, LPCWSTR,
                                                      LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// advapi32 and its entry point, looked up when first needed: a system
// without the entry point still runs everything else. A binding that worked
// is kept for the life of the process; a failed load is tried again.
struct LogonBinding {
  HMODULE library = nullptr;
  CreateProcessWithLogonWFunction entry = nullptr;
  ~LogonBinding() {
    if (library) FreeLibrary(library);
  }
};

LogonBinding& Binding() {
  static LogonBinding binding;
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  if (!binding.library) {
    binding.library = LoadLibraryW(L"advapi32.dll");
    if (binding.library) {
      binding.entry = reinterpret_cast<CreateProcessWithLogonWFunction>(
          reinterpret_cast<void*>(GetProcAddress(binding.library, "CreateProcessWithLogonW")));
    }
  }
  return binding;
}

constexpr const wchar_t* kProfileList = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// A string value of HKEY_LOCAL_MACHINE with its %VARIABLES% expanded; empty
// when missing.
std::wstring MachineValue(const std::wstring& key, const wchar_t* name) {
  wchar_t raw[MAX_PATH * 2] = {};
  DWORD size = sizeof raw - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                   nullptr, raw, &size) != ERROR_SUCCESS)
    return {};
  wchar_t expanded[MAX_PATH * 2] = {};
  const DWORD length = ExpandEnvironmentStringsW(raw, expanded, MAX_PATH * 2);
  return length > 0 && length <= MAX_PATH * 2 ? std::wstring(expanded) : std::wstring(raw);
}

// The account's profile folder: the one the system keeps for its security
// identifier, else the one a first logon would make in the profiles folder.
std::wstring ProfileFolderOf(const std::string& user, const std::string& domain) {
  const std::wstring account = domain.empty() ? Wide(user) : Wide(domain + "\\" + user);
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  wchar_t domainName[256];
  DWORD domainSize = 256;
  SID_NAME_USE use{};
  if (LookupAccountNameW(nullptr, account.c_str(), sid, &sidSize, domainName, &domainSize, &use)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(sid, &text)) {
      const std::wstring key = std::wstring(kProfileList) + L"\\" + text;
      LocalFree(text);
      const std::wstring folder = MachineValue(key, L"ProfileImagePath");
      if (!folder.empty()) return folder;
    }
  }
  const std::wstring profiles = MachineValue(kProfileList, L"ProfilesDirectory");
  return profiles.empty() ? std::wstring() : profiles + L"\\" + Wide(user);
}

}  // namespace

std::string OtherAccountTemporaryFolder(const std::string& user, const std::string& domain) {
  static std::mutex guard;
  static std::map<std::string, std::string> known;
  const std::lock_guard<std::mutex> lock(guard);
  const std::string key = domain + "\\" + user;
  if (const auto found = known.find(key); found != known.end()) return found->second;
  // A logon with the profile sets TEMP to the profile's own temporary folder.
  // Where the profile keeps it differs between versions (Wine keeps it at
  // the profile's top): the first that is there, else the usual one.
  // Only a folder that is there is kept for later: a profile not made yet
  // (the account has never logged on) is made by the first start under it,
  // and its folder is looked up again at the next call.
  const std::wstring profile = ProfileFolderOf(user, domain);
  if (profile.empty()) return SystemTemporaryFolder();
  for (const wchar_t* place : {L"\\AppData\\Local\\Temp", L"\\Local Settings\\Temp", L"\\Temp"}) {
    const DWORD attributes = GetFileAttributesW((profile + place).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      known[key] = Utf8(profile + place);
      return known[key];
    }
  }
  return Utf8(profile + L"\\AppData\\Local\\Temp");
}

bool CanStartAsOtherUser() {
  const LogonBinding& binding = Binding();
  return binding.library && binding.entry;
}

bool LogOnAccount(const std::string& user, const std::string& password, LoginAccount& account,
                  std::string& error) {
  // The system checks the password when it starts the process; here the
  // account is only taken down.
  if (!CanStartAsOtherUser()) {
    error = "starting a process as another account is not available";
    return false;
  }
  account = {};
  account.name = user;
  account.password = password;
  return true;
}

bool CreateProcessAsAccount(const LoginAccount& account, std::wstring& commandLine,
                            DWORD creationFlags, PROCESS_INFORMATION& started, DWORD& error) {
  const LogonBinding& binding = Binding();
  if (!binding.library || !binding.entry) {
    error = ERROR_CALL_NOT_IMPLEMENTED;
    return false;
  }
  const std::wstring user = Wide(account.name);
  const std::wstring domain = Wide(account.domain);
  const std::wstring password = Wide(account.password);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  // Empty values go as empty strings, never as missing ones.
  if (!binding.entry(user.c_str(), domain.c_str(), password.c_str(), LOGON_WITH_PROFILE, nullptr,
                     commandLine.data(), creationFlags, nullptr, nullptr, &startup, &started)) {
    error = GetLastError();
    return false;
  }
  return true;
}

}  // namespace vornel
