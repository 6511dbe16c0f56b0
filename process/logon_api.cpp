#include "process/logon_api.h"

#include "platform/codepage.h"
#include "platform/logon.h"

namespace vornel {
namespace {

thread_local int lastError = 0;
bool bound = false;

// The value as the start receives it: unchanged when it fits, else empty.
std::string Fitted(const std::string& value) {
  return Utf16Length(value) > kLogonValueMaxUnits ? std::string() : value;
}

bool Fail(int code) {
  lastError = code;
  return false;
}

}  // namespace

std::size_t Utf16Length(const std::string& ansiText) {
  // Through UTF-8: a lead byte opens a character, and characters beyond the
  // basic plane (four-byte sequences) take two units. Bytes the code page
  // does not define arrive as one "?" each.
  std::size_t units = 0;
  for (const char c : AnsiToUtf8(ansiText)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool LogonApiBind() {
  if (!bound) bound = CanStartAsOtherUser();
  return bound;
}

bool LogonApiCreateProcess(const std::string& user, const std::string& domain,
                           const std::string& password, const std::string& commandLine,
                           ChildProcess& process) {
  if (!LogonApiBind()) return Fail(kErrorCallNotImplemented);
  // Accounts have no domain here; a domain that does not fit is dropped like
  // any other value and changes nothing.
  static_cast<void>(Fitted(domain));
  const std::string fittedUser = Fitted(user);
  const std::string fittedPassword = Fitted(password);
  const std::string fittedCommand = Fitted(commandLine);

  LoginAccount account;
  std::string error;
  if (!LogOnAccount(fittedUser, fittedPassword, account, error)) return Fail(kErrorLogonFailure);
  if (fittedCommand.empty()) return Fail(kErrorInvalidParameter);
  if (!process.StartAs(account, fittedCommand, error)) return Fail(kErrorNoProcSlots);
  lastError = 0;
  return true;
}

int LogonApiLastError() { return lastError; }

}  // namespace vornel
