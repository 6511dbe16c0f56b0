#pragma once
// Runs an installed program as a black box, with its standard output and
// error kept apart, a bound on its run time, and an optional stop signal sent
// once something has happened.

#include <functional>
#include <string>
#include <vector>

namespace vornel::test {

struct ProgramRun {
  int exitCode = -1;       // -1 when killed by a signal or not started
  bool timedOut = false;   // killed because it outlived its bound
  bool signalSent = false; // the stop signal was sent
  long elapsedMs = 0;
  std::string out;
  std::string err;
};

struct ProgramStart {
  std::vector<std::string> argv;
  // "NAME=value" sets, "NAME" alone removes a variable.
  std::vector<std::string> env;
  std::string cwd;
  long timeoutMs = 30000;
  // Polled every 50 ms while the program runs; when it first returns true,
  // SIGTERM is sent.
  std::function<bool(const std::string& out)> stopWhen;
};

ProgramRun RunBounded(const ProgramStart& start);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace vornel::test
