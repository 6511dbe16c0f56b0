#pragma once
// Child processes started hidden: "/bin/sh -c commandLine" in a session of its
// own, with standard input and output on /dev/null and none of our other
// descriptors, as the current user or as an account that logged on (see
// platform/logon.h). The child is reaped in every case: a child that is still
// running when its ChildProcess goes away is reaped in the background once it
// ends, so no zombie stays behind.

#include <optional>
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
  // It is also the id of the child's session and process group, which every
  // process it starts belongs to unless that process leaves on purpose.
  int Pid() const { return pid_; }

  // The exit status of a child that ended by itself; empty while it runs,
  // after a signal ended it, or when it was reaped elsewhere.
  std::optional<int> ExitStatus() const { return exitStatus_; }

  // Waits up to milliseconds for the child to end and reaps it when it did.
  // A child that has already ended (and been reaped) gives Ended at once.
  WaitResult WaitFor(unsigned milliseconds);

 private:
  bool Launch(const LoginAccount* account, const std::string& commandLine, std::string& error);
  bool TryReap();

  int pid_ = 0;
#ifdef _WIN32
  void* process_ = nullptr;  // the process handle; its job is kept by KillProcessSession's table
#else
  int pidFd_ = -1;      // a descriptor that becomes readable when the child ends
#endif
  bool reaped_ = false;
  std::optional<int> exitStatus_;
};

// Kills the process with this id at once (SIGKILL). POSIX cannot hand another
// process an exit code, so the caller's exit code for it is not set. Reaping
// stays with the ChildProcess that started it. False when it could not be
// signalled (no such process, no right to).
bool KillProcessById(int pid);

// Kills every process of the session sessionId (SIGKILL): the child that
// ChildProcess started and everything it started, also what its process group
// no longer holds, until none is left. A command that has been killed this way
// can hand over nothing later. Our own session is never touched. Returns the
// number of processes signalled. On Windows the child is started in a job
// object and the job is terminated.
int KillProcessSession(int sessionId);

}  // namespace vornel
