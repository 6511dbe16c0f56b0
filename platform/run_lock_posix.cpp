#include "platform/run_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/descriptor_posix.h"

namespace vornel {
namespace {

// An open-file-description lock belongs to this one open, so a second
// RunLock in the same process is refused as another process would be, and
// the kernel drops it when the descriptor closes (at exit at the latest).
bool LockWhole(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

int PidWrittenIn(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 && pid < 1L << 30 ? static_cast<int>(pid) : 0;
}

}  // namespace

bool RunLockHeld(const std::string& path) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd.get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

bool RunLock::Held() const { return fd_ >= 0; }

RunLock::Result RunLock::Take(const std::string& path, int& holderPid, std::string& error) {
  holderPid = 0;
  error.clear();
  if (fd_ >= 0) return Result::Taken;
  // Never through a link: the lock file is ours, and the pid is written into it.
  Descriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) {
    error = std::strerror(errno);
    return Result::Failed;
  }
  if (!LockWhole(fd.get(), F_WRLCK)) {
    if (errno != EAGAIN && errno != EACCES) {
      error = std::strerror(errno);
      return Result::Failed;
    }
    holderPid = PidWrittenIn(fd.get());
    return Result::HeldElsewhere;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd.get(), 0) != 0 || !WriteAll(fd.get(), pid)) {
    error = std::strerror(errno);
    return Result::Failed;
  }
  fd_ = fd.release();
  return Result::Taken;
}

}  // namespace vornel
