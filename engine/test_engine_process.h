#pragma once
// The test engine's dealings with processes, one file per system: handing a
// page over later from a process of its own, and hanging while the process
// that started it lives.

#include <string>
#include <vector>

namespace vornel::test_engine {

// The program's arguments in UTF-8: on Windows from the wide command line.
std::vector<std::string> Arguments(int argc, char** argv);

// The page is opened from another process after delayMs, once this one has
// ended; detached: that process leaves the engine's session or job, as a
// desktop's opener would. False when it could not be started.
bool OpenLater(const std::string& page, long delayMs, bool detached);

// Writes the page and opens it from a process that has left the engine's
// session or job, after delayMs, once this one has ended: a helper of the
// engine that finishes its work late. False when it could not be started.
bool WriteAndOpenLater(const std::string& page, const std::string& html, long delayMs);

// Waits up to ms, but ends early when the process that started us is gone
// (killed at its limit), so that no engine outlives its test.
void HangWhileParentLives(long ms);

// This process's id, for unique file names.
long ProcessId();

}  // namespace vornel::test_engine
