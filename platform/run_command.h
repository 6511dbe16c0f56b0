#pragma once
// Runs a program with an argument vector (no shell, so no argument can change
// what is run), waits for it up to a limit and collects what it writes. The
// program is started by the same launcher as ChildProcess (platform/process.h)
// but stays in our session: a command killed with its session takes what it
// runs this way along.

#include <string>
#include <vector>

namespace vornel {

struct CommandResult {
  int exitCode = -1;        // -1 when the program was ended by a signal or killed
  bool timedOut = false;    // killed because it outlived the limit
  std::string output;       // standard output (with standard error when merged)
  std::string errors;       // standard error
};

struct CommandOptions {
  // 0 waits as long as it takes; otherwise a program that outlives limitMs
  // is killed and reaped, and the result says timedOut.
  unsigned limitMs = 0;
  // Changes to our environment: "NAME=value" adds or replaces, "NAME" alone
  // removes a variable.
  std::vector<std::string> environment;
  // The program's current directory; empty keeps ours. A folder that cannot
  // be entered is a failed start.
  std::string directory;
  // Standard error goes into output, in the order written, instead of errors.
  bool errorsIntoOutput = false;
  // Output and errors are not collected but go where ours go.
  bool passOutputThrough = false;
};

// Runs argv[0] (looked up on the PATH the program gets when it has no
// separator) with the arguments as given and standard input on the null
// device, and waits for it to end. The wait ends with the program: what it
// started and left running may keep its output open, and is not waited for
// beyond a short drain of what is already written. False with error filled
// when it could not be started (nothing to run, no such program, a directory
// that cannot be entered); a program that ran, failed or was killed gives
// true with the result filled.
bool RunCommand(const std::vector<std::string>& argv, const CommandOptions& options,
                CommandResult& result, std::string& error);

// The common case: a limit and variables added or replaced.
inline bool RunCommand(const std::vector<std::string>& argv, unsigned limitMs, CommandResult& result,
                       std::string& error, const std::vector<std::string>& extraEnv = {}) {
  CommandOptions options;
  options.limitMs = limitMs;
  options.environment = extraEnv;
  return RunCommand(argv, options, result, error);
}

}  // namespace vornel
