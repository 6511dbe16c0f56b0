#include "platform/locked_file.h"

#include "platform/atomic_write.h"
#include "platform/descriptor_posix.h"
#include "platform/system_names_posix.h"
#include "platform/whole_file_lock_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vornel {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const std::string name = SystemName(path);
  Descriptor fd(open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  if (!TryLockWholeFile(fd.get(), F_RDLCK)) return false;
  std::string content;
  if (!ReadToEnd(fd.get(), content)) return false;
  bytes = std::move(content);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::string name = SystemName(path);
  // The file in place is held under the writer's lock until the new one has
  // taken its place: a reader that has it open keeps it whole and makes the
  // writer wait. No link is followed, and a read-only file is not replaced.
  Descriptor existing(open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (existing.get() < 0 && errno != ENOENT) return false;
  if (existing.get() >= 0 && !TryLockWholeFile(existing.get(), F_WRLCK)) return false;
  SystemErrorInfo error;
  if (ReplaceFileAtomically(path, bytes, error)) return true;
  errno = error.code;
  return false;
}

bool DeleteFileOnce(const std::string& path) {
  const std::string name = SystemName(path);
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // A file without any write permission is read-only and is not deleted.
  if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  if (S_ISREG(info.st_mode)) {
    Descriptor fd(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() >= 0 && WholeFileLockedByOther(fd.get())) return false;
  }
  return unlink(name.c_str()) == 0;
}

FileLock::FileLock(const std::string& path, bool exclusive) {
  const std::string name = SystemName(path);
  Descriptor fd(open(name.c_str(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC));
  if (fd.get() >= 0 && TryLockWholeFile(fd.get(), exclusive ? F_WRLCK : F_RDLCK)) fd_ = fd.release();
}

bool FileLock::Locked() const { return fd_ >= 0; }

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace vornel
