// "The other process" of the share-mode and run-lock tests: opens a file with
// a reader's or a writer's share mode, or takes the run lock on it, says on
// standard output whether it could ("1" or "0"), holds it for the given time
// and exits.
//   vornel-test-lock-holder PATH exclusive|shared|run MILLISECONDS

#include <windows.h>

#include <string>
#include <vector>

#include "platform/locked_file.h"
#include "platform/program_start.h"
#include "platform/run_lock.h"

namespace {

// Takes the run lock and reports whether it could; holds it while it lives.
bool TakeRunLock(vornel::RunLock& lock, const std::string& path) {
  int holder = 0;
  std::string error;
  return lock.Take(path, holder, error) == vornel::RunLock::Result::Taken;
}

void Answer(bool held) {
  const char answer = held ? '1' : '0';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &answer, 1, &written, nullptr);
  CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = vornel::ProgramArguments(argc, argv);
  if (arguments.size() != 3) return 2;
  const std::string& path = arguments[0];
  const std::string& mode = arguments[1];
  const DWORD holdMs = static_cast<DWORD>(std::stoul(arguments[2]));
  if (mode == "run") {
    vornel::RunLock lock;
    Answer(TakeRunLock(lock, path));
    Sleep(holdMs);
    return 0;
  }
  vornel::FileLock lock(path, mode == "exclusive");
  Answer(lock.Locked());
  Sleep(holdMs);
  return 0;
}
