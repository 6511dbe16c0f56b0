#pragma once
// Logging on as another account: PAM checks the user name and password, and
// the account's identity is looked up for a child that switches to it
// (ChildProcess::StartAs). Only root may switch to another user, so without
// root no logon is possible.

#include <cstdint>
#include <string>
#include <vector>

namespace vornel {

// Who a child runs as after a logon.
struct LoginAccount {
  std::string name;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::vector<std::uint32_t> groups;  // supplementary groups, primary included
  std::string home;
  std::string shell;
  // On Windows the logon and the start are one call (CreateProcessWithLogonW),
  // so the account is carried by its credentials instead of its identity.
  std::string domain;
  std::string password;
};

// True when this process may start children as another user (it runs as root).
bool CanStartAsOtherUser();

// The PAM service the logon goes through. No file of that name ships with the
// system, so PAM takes its "other" stack (on Debian: common-auth and
// common-account, i.e. the account's shadow password); an administrator can
// give the program its own rules in /etc/pam.d/vornel.
inline constexpr const char* kLogonPamService = "vornel";

// Authenticates user with password (an empty password is never accepted,
// even for an account without one) and checks that the account may be used
// now. On success fills account. False with a reason otherwise; the failure
// delay of the PAM stack applies.
bool LogOnAccount(const std::string& user, const std::string& password, LoginAccount& account,
                  std::string& error);

// The temporary folder of another account, where a program started as it
// (ChildProcess::StartAs) writes: on Linux TMPDIR of the account's login
// environment (what a login as it sets, its profile included), else the
// system's; on Windows the temporary folder of the account's profile. The
// system's temporary folder when it cannot be told. Looked up once per
// account and process. No trailing separator.
std::string OtherAccountTemporaryFolder(const std::string& user, const std::string& domain);

}  // namespace vornel
