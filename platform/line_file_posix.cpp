#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/descriptor_posix.h"
#include "platform/system_names_posix.h"

namespace vornel {
namespace {

// An exclusive open-file-description lock over the whole file, the lock the
// readers and writers of platform/locked_file.h take; fails at once when
// another one holds it.
bool LockAlone(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when path still names the open file: the taker may have removed it
// between our open and our lock.
bool StillAt(int fd, const std::string& path) {
  struct stat open {};
  struct stat named {};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// A missing file is made whole beside it and linked into place, so that no
// reader ever sees it empty; the link fails with EEXIST when another writer
// made it first. False with errno set otherwise (a file system without
// links gives EPERM or ENOTSUP).
bool CreateWhole(const std::string& path, const std::string& bytes) {
  const std::string fresh = path + ".~vnline-" + std::to_string(getpid()) + ".tmp";
  Descriptor fd(open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) return false;
  const bool written = WriteAll(fd.get(), bytes);
  const int writeError = errno;
  fd.Reset();
  const bool linked = written && link(fresh.c_str(), path.c_str()) == 0;
  const int linkError = errno;
  unlink(fresh.c_str());
  errno = written ? linkError : writeError;
  return linked;
}

}  // namespace

bool AppendToLineFile(const std::string& path, const std::string& bytes) {
  const std::string name = SystemName(path);
  // A file removed by the taker between our open and our lock is opened
  // anew; a few rounds are plenty, the taker removes the file once.
  for (int round = 0; round < 10; ++round) {
    Descriptor fd(open(name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT) {
      if (CreateWhole(name, bytes)) return true;
      if (errno == EEXIST) continue;
      if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
      // No links here: made in place; a reader may then see it empty for
      // a moment, which reads as no hand-off yet.
      fd = Descriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
    }
    if (fd.get() < 0) return false;
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!LockAlone(fd.get())) return false;
    if (!StillAt(fd.get(), name)) continue;
    return WriteAll(fd.get(), bytes);
  }
  return false;
}

TakeResult TakeLineFile(const std::string& path, std::string& bytes) {
  const std::string name = SystemName(path);
  Descriptor fd(open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT ? TakeResult::Missing : TakeResult::Failed;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return TakeResult::Failed;
  // A read-only file is not removed elsewhere either (DeleteFileOnce).
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return TakeResult::Failed;
  // Writers and readers lock the file; this lock waits for none of them.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) return TakeResult::Failed;
  if (!StillAt(fd.get(), name)) return TakeResult::Missing;
  std::string content;
  if (!ReadToEnd(fd.get(), content)) return TakeResult::Failed;
  if (unlink(name.c_str()) != 0) return TakeResult::Failed;
  bytes = std::move(content);
  return TakeResult::Taken;
}

}  // namespace vornel
