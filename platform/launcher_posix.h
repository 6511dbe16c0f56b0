#pragma once
// The one launcher behind ChildProcess, RunCommand and OpenDocument (and the
// POSIX test helpers and tools): one child set-up, one wait, one kill and
// reap. Shared by the POSIX implementation files of the platform layer.
//
// Every child gets default signal handling and an empty signal mask, standard
// input on /dev/null, and none of our descriptors beyond its three standard
// ones; optionally a session of its own, pipes for its output, a current
// directory and another account. A set-up step that fails in the child comes
// back as the start's error, with the step named.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/descriptor_posix.h"
#include "platform/logon.h"
#include "platform/process.h"

namespace vornel {

// Where the child's standard output or error goes.
enum class ChildStream { Null, Inherit, Pipe };

// The program, its arguments and its folder are the program's UTF-8 text and
// reach the child as the system's names (platform/system_names_posix.h); the
// environment is given as the system holds it (see EnvironmentWith).
struct LaunchPlan {
  // The program: a path, or a name looked up on the PATH of environment.
  // Empty: argv[0].
  std::string program;
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // the child's whole environment
  // The child's current directory; empty keeps ours. With an account, a
  // folder it may not enter gives way to its home folder, then to "/".
  std::string directory;
  const LoginAccount* account = nullptr;  // switch to it (needs root)
  // A session of its own: no controlling terminal, its own process group,
  // and everything it starts stays in the session (KillProcessSession).
  bool ownSession = false;
  ChildStream output = ChildStream::Null;
  ChildStream errors = ChildStream::Null;
  bool errorsIntoOutput = false;  // standard error goes where output goes
};

// How long a killed child is given to vanish before it is left to the
// background reaper.
inline constexpr unsigned kKilledReapMs = 2000;

// A started child. It is reaped in every case: when the object goes while
// the child still runs, a thread of its own waits for it, so that it does not
// stay behind as a zombie.
class LaunchedChild {
 public:
  LaunchedChild() = default;
  ~LaunchedChild();
  LaunchedChild(const LaunchedChild&) = delete;
  LaunchedChild& operator=(const LaunchedChild&) = delete;

  // False with a reason when nothing was started (or a set-up step failed;
  // that child is reaped at once).
  bool Start(const LaunchPlan& plan, std::string& error);

  pid_t Pid() const { return pid_; }
  // Read ends of the output and error pipes; -1 when not piped or closed.
  int OutputFd() const { return output_.get(); }
  int ErrorsFd() const { return errors_.get(); }
  void CloseOutput() { output_.Reset(); }
  void CloseErrors() { errors_.Reset(); }

  // Waits up to milliseconds for the child to end and reaps it when it did.
  // A child that has already been reaped gives Ended at once.
  WaitResult WaitFor(unsigned milliseconds);
  bool Reaped() const { return reaped_; }
  // The exit code of a child that exited by itself (not by a signal).
  std::optional<int> ExitStatus() const { return exitStatus_; }

  // Sends signal to this child while it is not reaped; false otherwise.
  bool Signal(int signal);
  // Kills the child (SIGKILL) and reaps it, waiting up to waitMs; what still
  // has not vanished by then is left to the background reaper.
  void KillAndReap(unsigned waitMs = kKilledReapMs);

 private:
  pid_t pid_ = 0;
  Descriptor pidFd_;  // becomes readable when the child ends
  Descriptor output_;
  Descriptor errors_;
  bool reaped_ = false;
  std::optional<int> exitStatus_;
};

// An environment with edits: "NAME=value" adds or replaces, "NAME" removes.
// A value given in UTF-8 goes in as the system's name for it (a path under a
// locale whose character set is not UTF-8).
std::vector<std::string> WithEdits(std::vector<std::string> environment, const std::vector<std::string>& edits);
// Our own environment with edits, as WithEdits.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& edits);

}  // namespace vornel
