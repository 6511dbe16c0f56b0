#pragma once
// Child processes started hidden: "/bin/sh -c commandLine" in a session of its
// own, with standard input and output on /dev/null and none of our other
// descriptors, as the current user or as an account that logged on (see
// platform/logon.h). The child is reaped in every case: a child that is still
// running when its ChildProcess goes away is reaped in the background once it
// ends, so no zombie stays behind.

#include <string>

#include "platform/logon.h"

namespace vornel {

enum class WaitResult { Ended, TimedOut, Failed };

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the command line as the current user. The child inherits the
  // current directory and the environment, with the program folder put in
  // front of PATH so that the commands installed beside the executable are
  // found. An empty or blank command line, or one holding a zero byte, is
  // not started. False with a reason when nothing was started.
  bool Start(const std::string& commandLine, std::string& error);

  // Starts the command line as the given account with its login environment
  // (HOME, USER, LOGNAME, SHELL, PATH and the locale; no TMPDIR, so its
  // temporary folder is /tmp). The current directory is ours when the account
  // may enter it, else its home folder. Needs root.
  bool StartAs(const LoginAccount& account, const std::string& commandLine, std::string& error);

  // Process id of the shell that runs the command line; 0 before a start.
  int Pid() const { return pid_; }

  // Waits up to milliseconds for the child to end and reaps it when it did.
  // A child that has already ended (and been reaped) gives Ended at once.
  WaitResult WaitFor(unsigned milliseconds);

 private:
  bool Launch(const LoginAccount* account, const std::string& commandLine, std::string& error);
  bool TryReap();

  int pid_ = 0;
  int pidFd_ = -1;      // a descriptor that becomes readable when the child ends
  bool reaped_ = false;
};

// Kills the process with this id at once (SIGKILL). POSIX cannot hand another
// process an exit code, so the caller's exit code for it is not set. Reaping
// stays with the ChildProcess that started it. False when it could not be
// signalled (no such process, no right to).
bool KillProcessById(int pid);

}  // namespace vornel
