#pragma once
// Child processes started hidden: the command interpreter runs commandLine
// ("/bin/sh -c" here, cmd.exe on Windows) in a session of its own, with
// standard input and output on the null device and none of our other
// descriptors or handles, as the current user or as an account that logged
// on (see platform/logon.h). The session holds the child and everything it
// starts, so that KillProcessSession can end them all. The child is reaped in
// every case: a child that is still running when its ChildProcess goes away
// is reaped in the background once it ends, so no zombie stays behind.
//
// Every child of the program is started by one launcher behind this header
// and platform/run_command.h, with one set-up: default signal handling,
// nothing inherited but what is asked for, standard input on the null device.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/logon.h"

namespace vornel {

// False with a reason for a command line that no system should start: empty,
// only blanks, or holding a zero byte.
bool CommandLineCanStart(const std::string& commandLine, std::string& error);

enum class WaitResult { Ended, TimedOut, Failed };

class ChildProcess {
 public:
  ChildProcess();
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the command line as the current user. The child inherits the
  // current directory and the environment, with the program folder put in
  // front of PATH so that the commands installed beside the executable are
  // found. An empty or blank command line, or one holding a zero byte, is
  // not started. False with a reason when nothing was started.
  bool Start(const std::string& commandLine, std::string& error);
  // The same with environment edits on top of that environment: "NAME=value"
  // adds or replaces a variable (names compared as the system compares
  // them). On Windows they go in the environment block of the start.
  bool Start(const std::string& commandLine, const std::vector<std::string>& environment,
             std::string& error);

  // Starts the command line as the given account with its login environment
  // (HOME, USER, LOGNAME, SHELL, PATH and the locale; TMPDIR when a login as
  // the account sets one, see OtherAccountTemporaryFolder). The current directory is ours when the account
  // may enter it, else its home folder. Needs root.
  bool StartAs(const LoginAccount& account, const std::string& commandLine, std::string& error);

  // Process id of the shell that runs the command line; 0 before a start.
  // It is also the id of the child's session and process group, which every
  // process it starts belongs to unless that process leaves on purpose.
  int Pid() const;

  // The exit status of a child that ended by itself; empty while it runs,
  // after a signal ended it, or when it was reaped elsewhere.
  std::optional<int> ExitStatus() const;

  // Waits up to milliseconds for the child to end and reaps it when it did.
  // A child that has already ended (and been reaped) gives Ended at once.
  WaitResult WaitFor(unsigned milliseconds);

 private:
  bool Launch(const LoginAccount* account, const std::string& commandLine,
              const std::vector<std::string>& environment, std::string& error);

  // The started child as the platform holds it; empty before a start.
  struct Running;
  std::unique_ptr<Running> running_;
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
// object that it cannot leave (created suspended, assigned, then resumed;
// the job kills its processes when its last handle closes) and the job is
// terminated with exit code 4.
int KillProcessSession(int sessionId);

// True while any process of the session sessionId (see KillProcessSession)
// still runs: the child or anything it started. On Windows: a process of the
// child's job, or the child itself when it could not join one.
bool ProcessSessionRunning(int sessionId);

// This process's id.
int CurrentProcessId();

// When the process with this id started, in the system's own units (clock
// ticks since boot here, a file time on Windows); empty when no such process
// runs. Two processes that had the same id one after the other have
// different stamps.
std::optional<std::uint64_t> ProcessStartStamp(int pid);

// Ends what is left of a session that an earlier run of the program started
// and could not end itself (it was killed): every process of the session
// sessionId, if its leader is still the process that started with
// leaderStamp, or if the leader is gone, every member that started after it.
// A leader's id now held by another process names another session: nothing
// is touched then. Returns the number of processes signalled.
int EndOrphanedSession(int sessionId, std::uint64_t leaderStamp);

// The value of a variable of this process's environment; empty when unset.
std::optional<std::string> EnvironmentVariable(const std::string& name);

}  // namespace vornel
