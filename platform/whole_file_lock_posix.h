#pragma once
// The one lock the POSIX side uses between processes: an open-file-description
// lock (F_OFD_SETLK) over the whole file. It belongs to one open, so a second
// open in the same process is refused as another process would be, and the
// kernel drops it when the descriptor closes (at exit at the latest). Shared
// by the hand-off's file locks and the run lock.

#include <fcntl.h>

namespace vornel {

// Takes the lock (F_RDLCK shared, F_WRLCK exclusive); fails at once, with
// errno set, when another open holds a conflicting one.
inline bool TryLockWholeFile(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open holds a lock of either kind on the file.
inline bool WholeFileLockedByOther(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace vornel
