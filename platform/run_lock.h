#pragma once
// A lock that one process holds for as long as it works in a folder, so that
// a second copy can tell that the folder is taken and by which process. The
// system drops the lock when its holder ends, also when it crashes, so a lock
// left behind never blocks. On Windows: a byte-range lock (LockFileEx) past
// the end of the file, so that the process id written in it stays readable.

#include <string>

namespace vornel {

// True when a process holds the run lock of the file at path right now (a
// run works in that folder). Looks without taking the lock and without
// creating the file.
bool RunLockHeld(const std::string& path);

class RunLock {
 public:
  enum class Result { Taken, HeldElsewhere, Failed };

  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock on the file at path (created when missing) and writes our
  // process id into it. HeldElsewhere: another process (or another RunLock
  // of ours) holds it; holderPid is the id that holder wrote, 0 if none could
  // be read. Failed: the file cannot be opened or locked; error says why.
  Result Take(const std::string& path, int& holderPid, std::string& error);
  bool Held() const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the open lock file that holds the range lock
#else
  int fd_ = -1;
#endif
};

}  // namespace vornel
