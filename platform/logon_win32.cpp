#include "platform/logon.h"

#include <windows.h>

#include <mutex>

#include "platform/logon_win32.h"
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

}  // namespace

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
