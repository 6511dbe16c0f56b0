#include "process/logon_api.h"

#include "platform/codepage.h"
#include "platform/logon.h"

namespace vornel {
namespace {

thread_local int lastError = 0;
thread_local std::string lastErrorText;

// The value as the start receives it: unchanged when it fits, else empty.
std::string Fitted(const std::string& value) {
  return Utf16Length(value) > kLogonValueMaxUnits ? std::string() : value;
}

bool Fail(int code, const std::string& text) {
  lastError = code;
  lastErrorText = text;
  return false;
}

}  // namespace

std::size_t Utf16Length(const std::string& text) {
  // A character beyond the basic plane (four bytes in UTF-8) takes two
  // units, any other one unit. A byte that starts no well-formed sequence
  // stands for one replacement character, as in a Windows conversion.
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length =
        lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                       : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    bool wellFormed = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k)
      wellFormed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!wellFormed) {
      ++units;
      ++i;
      continue;
    }
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

bool LogonApiBind() {
  // Nothing is loaded that would need keeping: the answer is whether this
  // process may switch users right now.
  return CanStartAsOtherUser();
}

bool LogonApiCreateProcess(const std::string& user, const std::string& domain,
                           const std::string& password, const std::string& commandLine,
                           ChildProcess& process) {
  if (!LogonApiBind()) {
    return Fail(kErrorCallNotImplemented, "starting a program as another account is not available here");
  }
  const std::string fittedUser = Fitted(user);
  const std::string fittedPassword = Fitted(password);
  const std::string fittedCommand = Fitted(commandLine);

  LoginAccount account;
  std::string error;
  if (!LogOnAccount(fittedUser, fittedPassword, account, error)) return Fail(kErrorLogonFailure, error);
  // Linux accounts have no domain; a Windows start takes it with the logon.
  account.domain = Fitted(domain);
  if (fittedCommand.empty()) {
    return Fail(kErrorInvalidParameter, "the command line is empty or longer than " +
                                            std::to_string(kLogonValueMaxUnits) + " characters");
  }
  if (!process.StartAs(account, fittedCommand, error)) return Fail(kErrorNoProcSlots, error);
  lastError = 0;
  lastErrorText.clear();
  return true;
}

int LogonApiLastError() { return lastError; }
std::string LogonApiLastErrorText() { return lastErrorText; }

}  // namespace vornel
