/*
 * Holds a per-folder run lock as a whole-file write lock on the lock file and writes the holder's
 * process id into that file. Take opens or creates the file, tries the lock without waiting, and
 * on success writes the id. RunLockHeld and the id read on HeldElsewhere let another process see
 * who holds it. The descriptor stays open for the RunLock's life, and closing it in the destructor
 * drops the lock.
 */
#include "platform/run_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/descriptor_posix.h"
#include "platform/system_names_posix.h"
#include "platform/whole_file_lock_posix.h"

namespace vornel {
namespace {

int PidWrittenIn(int fd) {
  char text[32] = {};
  // Reading at offset 0 with pread leaves the file position alone; the zeroed buffer keeps the
  // text terminated.
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  const long pid = std::strtol(text, nullptr, 10);
  // Text such as "4711\n" gives 4711; empty, non-numeric or out-of-range text gives 0.
  return pid > 0 && pid < 1L << 30 ? static_cast<int>(pid) : 0;
}

}  // namespace

bool RunLockHeld(const std::string& path) {
  // Read-only and without O_CREAT, so a missing file reads as not held.
  Descriptor fd(open(SystemName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  return fd.get() >= 0 && WholeFileLockedByOther(fd.get());
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

bool RunLock::Held() const { return fd_ >= 0; }

RunLock::Result RunLock::Take(const std::string& path, int& holderPid, std::string& error) {
  holderPid = 0;
  error.clear();
  // A second Take on a lock already held succeeds without touching the file.
  if (fd_ >= 0) return Result::Taken;
  // Never through a link: the lock file is ours, and the pid is written into it.
  Descriptor fd(open(SystemName(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) {
    error = SystemErrorText(errno);
    return Result::Failed;
  }
  if (!TryLockWholeFile(fd.get(), F_WRLCK)) {
    // EAGAIN or EACCES means another holder; any other errno is a failure.
    if (errno != EAGAIN && errno != EACCES) {
      error = SystemErrorText(errno);
      return Result::Failed;
    }
    holderPid = PidWrittenIn(fd.get());
    return Result::HeldElsewhere;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  // Truncating first leaves only our id in the file.
  if (ftruncate(fd.get(), 0) != 0 || !WriteAll(fd.get(), pid)) {
    error = SystemErrorText(errno);
    return Result::Failed;
  }
  fd_ = fd.release();
  return Result::Taken;
}

}  // namespace vornel
