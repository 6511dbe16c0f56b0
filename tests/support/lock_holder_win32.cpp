// "The other process" of the share-mode tests: opens a file with a reader's
// or a writer's share mode, says on standard output whether it could ("1" or
// "0"), holds it for the given time and exits.
//   vornel-test-lock-holder PATH exclusive|shared MILLISECONDS

#include <windows.h>

#include <string>

#include "platform/locked_file.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  vornel::FileLock lock(argv[1], std::string(argv[2]) == "exclusive");
  const char answer = lock.Locked() ? '1' : '0';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &answer, 1, &written, nullptr);
  CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  Sleep(static_cast<DWORD>(std::stoul(argv[3])));
  return 0;
}
