#pragma once
// The two views of the front end that a run below the pipeline needs: its
// log, and its control of the run (the account commands run as, STOP, the
// waiting events). The pipeline's front end (pipeline/front_end.h) is both;
// the hidden run and the association commands take only these.

#include <string>

namespace vornel {

// The log the user reads, one line at a time.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void AddLog(const std::string& line) = 0;
};

// The account a command runs as; an empty user name (blanks count as a name:
// nothing is trimmed) runs it as the current user, and then the domain and
// the password are not looked at.
struct HiddenRunAccount {
  std::string user;
  std::string domain;
  std::string password;
};

// As whom commands run, and what keeps the front end alive while a run waits.
class RunControl {
 public:
  virtual ~RunControl() = default;
  // The account of the settings, read when a command starts.
  virtual HiddenRunAccount RunAccount() = 0;
  // True once the user pressed STOP in this run.
  virtual bool StopRequested() = 0;
  // Runs the handlers of events that are waiting, then returns.
  virtual void DispatchEvents() = 0;
};

}  // namespace vornel
