#pragma once
// The late-bound CreateProcessWithLogonW of advapi32, shared by the Win32
// files of the platform layer.

#include <windows.h>

#include "platform/logon.h"

namespace vornel {

// Starts commandLine (UTF-16, changed in place as CreateProcessW may do) as
// the account, with its profile loaded, hidden, with creationFlags. False
// with the system's error code in error when it fails, also when advapi32
// has no such entry point (ERROR_CALL_NOT_IMPLEMENTED).
bool CreateProcessAsAccount(const LoginAccount& account, std::wstring& commandLine,
                            DWORD creationFlags, PROCESS_INFORMATION& started, DWORD& error);

}  // namespace vornel
