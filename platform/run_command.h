#pragma once
// Runs a program with an argument vector (no shell, so no argument can change
// what is run), waits for it and collects what it writes.

#include <string>
#include <vector>

namespace vornel {

struct CommandResult {
  int exitCode = -1;        // -1 when the program was ended by a signal
  bool timedOut = false;    // killed because it outlived the limit
  std::string output;       // standard output
  std::string errors;       // standard error
};

// Runs argv[0] (looked up on PATH when it has no separator) with the
// arguments as given, standard input on /dev/null, and waits for it to end.
// A limit of 0 waits as long as it takes; otherwise a program that outlives
// limitMs is killed. The program gets our environment with the "NAME=value"
// entries of extraEnv added or replacing ours. False with error filled when
// it could not be started.
bool RunCommand(const std::vector<std::string>& argv, unsigned limitMs, CommandResult& result,
                std::string& error, const std::vector<std::string>& extraEnv = {});

}  // namespace vornel
