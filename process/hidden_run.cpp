#include "process/hidden_run.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/logon.h"
#include "platform/process.h"
#include "text/utf16.h"

namespace vornel {
namespace {

// One wait on the process; between two of them the front end's events run.
constexpr unsigned kWaitSliceMs = 200;
// How long a killed process is given to vanish before it is left to the
// background reaper.
constexpr unsigned kKilledReapMs = 2000;

// The value as a start under another account receives it: unchanged when it
// fits, else empty.
std::string Fitted(const std::string& value) {
  return Utf16Length(value) > kLogonValueMaxUnits ? std::string() : value;
}

// Logs on as the account and starts the command line as it. Here that is a
// PAM logon followed by a child switched to the account, which only root can
// do; on Windows one call does both.
bool StartAs(const HiddenRunAccount& account, const std::string& commandLine, ChildProcess& process,
             std::string& error) {
  if (!CanStartAsOtherUser()) {
    error = "starting a program as another account is not available here";
    return false;
  }
  LoginAccount login;
  if (!LogOnAccount(Fitted(account.user), Fitted(account.password), login, error)) return false;
  // Linux accounts have no domain; a Windows start takes it with the logon.
  login.domain = Fitted(account.domain);
  const std::string fittedCommand = Fitted(commandLine);
  if (fittedCommand.empty()) {
    error = "the command line is empty or longer than " + std::to_string(kLogonValueMaxUnits) +
            " characters";
    return false;
  }
  return process.StartAs(login, fittedCommand, error);
}

// Elapsed time against the limit as whole numbers: the limit is signed, so a
// negative limit is below every elapsed time.
bool Reached(std::uint32_t elapsed, std::int32_t limit) {
  return static_cast<std::int64_t>(elapsed) >= limit;
}
bool Passed(std::uint32_t elapsed, std::int32_t limit) {
  return static_cast<std::int64_t>(elapsed) > limit;
}

// Seconds times 1000 as a 32-bit signed number, wrapping as that type does.
std::int32_t LimitMs(int limitSeconds) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(limitSeconds) * 1000));
}

}  // namespace

bool HiddenRun::Start(const std::string& commandLine, const std::vector<std::string>& environment,
                      int limitSeconds, const HiddenRunAccount& account, std::string& error) {
  commandLine_ = commandLine;
  limitMs_ = LimitMs(limitSeconds);
  start_ = TickCount();
  return account.user.empty() ? process_.Start(commandLine, environment, error)
                              : StartAs(account, commandLine, process_, error);
}

std::optional<HiddenRunOutcome> HiddenRun::Poll(bool stopRequested, LogSink& log) {
  HiddenRunOutcome outcome;
  outcome.sessionId = process_.Pid();
  const auto elapsed = static_cast<std::uint32_t>(TickCount() - start_);
  if (process_.WaitFor(0) != WaitResult::TimedOut) {
    outcome.end = HiddenRunEnd::Ended;
  } else if (Passed(elapsed, limitMs_)) {
    KillProcessSession(process_.Pid());
    process_.WaitFor(kKilledReapMs);
    log.AddLog("Terminate Process " + commandLine_);
    outcome.end = HiddenRunEnd::KilledAtLimit;
    return outcome;
  } else if (stopRequested) {
    outcome.end = HiddenRunEnd::LeftRunning;
  } else {
    return std::nullopt;
  }
  outcome.exitStatus = process_.ExitStatus();
  return outcome;
}

HiddenRunOutcome RunHidden(const std::string& commandLine, int limitSeconds, RunControl& control,
                           LogSink& log) {
  HiddenRunOutcome outcome;
  const HiddenRunAccount account = control.RunAccount();
  ChildProcess process;
  const bool started = account.user.empty() ? process.Start(commandLine, outcome.startError)
                                            : StartAs(account, commandLine, process, outcome.startError);
  if (!started) return outcome;

  outcome.sessionId = process.Pid();
  const std::uint32_t start = TickCount();
  // Seconds times 1000 as a 32-bit signed number, wrapping as that type does.
  const auto limit = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(limitSeconds) * 1000));
  auto elapsed = [start] { return static_cast<std::uint32_t>(TickCount() - start); };

  outcome.end = HiddenRunEnd::Ended;
  while (process.WaitFor(kWaitSliceMs) == WaitResult::TimedOut) {
    if (Reached(elapsed(), limit)) break;
    if (control.StopRequested()) {
      outcome.end = HiddenRunEnd::LeftRunning;
      break;
    }
    control.DispatchEvents();
  }

  if (Passed(elapsed(), limit) && process.WaitFor(kWaitSliceMs) == WaitResult::TimedOut) {
    // The whole session, not only the shell: an engine the batch started
    // would otherwise go on and hand its page to a later image. Whether that
    // works is not checked.
    KillProcessSession(process.Pid());
    outcome.end = HiddenRunEnd::KilledAtLimit;
    process.WaitFor(kKilledReapMs);
    log.AddLog("Terminate Process " + commandLine);
  } else if (outcome.end == HiddenRunEnd::LeftRunning && process.WaitFor(0) == WaitResult::Ended) {
    outcome.end = HiddenRunEnd::Ended;
  }
  outcome.exitStatus = process.ExitStatus();
  return outcome;
}

}  // namespace vornel
