#pragma once
// Starting a command line under another account. Here that is a PAM logon
// followed by a child switched to the account, which only root can do; in a
// process without root the start is not available and fails with
// kErrorCallNotImplemented, as a missing entry point does.

#include <string>

#include "platform/process.h"

namespace vornel {

// Last-error codes of a failed LogonApiCreateProcess.
inline constexpr int kErrorCallNotImplemented = 120;
inline constexpr int kErrorInvalidParameter = 87;   // nothing to run
inline constexpr int kErrorLogonFailure = 1326;     // unknown user or wrong password
inline constexpr int kErrorNoProcSlots = 89;        // the process could not be started

// The longest value, in UTF-16 units, that the start takes; a longer one is
// passed as empty, never shortened.
inline constexpr std::size_t kLogonValueMaxUnits = 512;

// True when starts under another account are possible (the process runs as
// root), looked at on every call.
bool LogonApiBind();

// Logs on as user with password and starts commandLine hidden as that
// account, with its login environment, into process. Each value is measured
// in UTF-16 units after conversion from the ANSI code page; one that needs
// more than kLogonValueMaxUnits is passed as empty (an empty command line
// starts nothing). The domain has no meaning here beyond that measure. On
// failure returns false and sets LogonApiLastError().
bool LogonApiCreateProcess(const std::string& user, const std::string& domain,
                           const std::string& password, const std::string& commandLine,
                           ChildProcess& process);

// The code of the calling thread's last failed LogonApiCreateProcess (0 after
// a success).
int LogonApiLastError();
// Why the calling thread's last LogonApiCreateProcess failed, in the system's
// words (empty after a success).
std::string LogonApiLastErrorText();

// Number of UTF-16 units the UTF-8 text needs.
std::size_t Utf16Length(const std::string& text);

}  // namespace vornel
