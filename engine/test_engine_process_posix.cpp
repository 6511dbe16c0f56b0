// A test program's helper: it uses fork and getppid directly, as the tests do.
#include "engine/test_engine_process.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/locked_file.h"
#include "platform/open_document.h"
#include "platform/system_names_posix.h"

namespace vornel::test_engine {

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(ProgramName(argv[i]));
  return arguments;
}

// fork returns twice: a negative value means no child was started; the parent gets the child's id
// and returns true at once, and only the child sleeps and opens the page.
bool OpenLater(const std::string& page, long delayMs, bool detached) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child > 0) return true;
  // setsid puts the child in a session of its own, out of the engine's.
  if (detached) setsid();
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  // _exit ends the child without the parent's exit handlers; status 0 only when the page opened.
  _exit(OpenDocument(page) ? 0 : 1);
}

bool WriteAndOpenLater(const std::string& page, const std::string& html, long delayMs) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child > 0) return true;
  // Unlike OpenLater, this child always leaves the session.
  setsid();
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  _exit(WriteWholeFile(page, html) && OpenDocument(page) ? 0 : 1);
}

void HangWhileParentLives(long ms) {
  const pid_t parent = getppid();
  // getppid changes once the parent is gone, ending the wait early; otherwise it polls every 50
  // ms, so ms 120 sleeps three times (at 0, 50 and 100).
  for (long waited = 0; waited < ms && getppid() == parent; waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

long ProcessId() { return static_cast<long>(getpid()); }

}  // namespace vornel::test_engine
