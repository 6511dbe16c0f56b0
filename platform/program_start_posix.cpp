/*
 * Posix start-up: arguments come straight from argv through ProgramName, library names follow the
 * lib*.so form, text goes out through Utf8ToAnsi, and a stop request arrives as SIGINT or SIGTERM.
 */
#include "platform/program_start.h"

#include <csignal>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/system_names_posix.h"

namespace vornel {
namespace {

// Written once by InstallStopRequestHandler and only read inside the signal handler.
volatile StopRequestHandler stopHandler = nullptr;

extern "C" void OnStopSignal(int signal) {
  // A signal that arrives before a handler is set still resets its own disposition, so the next
  // one ends the program.
  if (stopHandler) stopHandler();
  // A second signal ends the program the ordinary way, for a run stuck in a
  // retrying file operation.
  std::signal(signal, SIG_DFL);
}

}  // namespace

std::string FirstProgramArgument(int argc, char** argv) {
  return argc > 1 && argv[1] ? ProgramName(argv[1]) : std::string();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(ProgramName(argv[i]));
  return arguments;
}

std::string SharedLibraryFileName(const std::string& name) { return "lib" + name + ".so"; }

std::string ExecutableFileName(const std::string& name) { return name; }

void ShowStartError(const std::string& text) { WriteText(stderr, "Vornel: " + text + "\n"); }

void WriteText(std::FILE* stream, const std::string& utf8) {
  const std::string text = Utf8ToAnsi(utf8);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void InstallStopRequestHandler(StopRequestHandler onStop) {
  // Set before the signals are hooked, so the first signal already finds the handler.
  stopHandler = onStop;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

}  // namespace vornel
