#include "platform/atomic_write.h"

#include "platform/descriptor_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vornel {
namespace {

SystemErrorInfo ErrorFromErrno() {
  const int code = errno;
  return {code, std::strerror(code)};
}

// The file that is really replaced: the target of a link, else path itself.
std::string ResolvedTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Numbers the temporary names of this process.
std::atomic<unsigned> nameCounter{0};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           SystemErrorInfo& error) {
  const std::string target = ResolvedTarget(path);
  struct stat existing {};
  const bool replacing = stat(target.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) {
    error = {EISDIR, std::strerror(EISDIR)};
    return false;
  }

  // Created as an ordinary new file would be (the umask applies), then given
  // the replaced file's mode.
  std::string temporary;
  int rawFd = -1;
  for (int attempt = 0; attempt < 100 && rawFd < 0; ++attempt) {
    temporary = target + ".new-" + std::to_string(getpid()) + "-" + std::to_string(++nameCounter);
    rawFd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (rawFd < 0 && errno != EEXIST) break;
  }
  if (rawFd < 0) {
    error = ErrorFromErrno();
    return false;
  }
  Descriptor fd(rawFd);
  TemporaryFile cleanup(temporary);
  if ((replacing && fchmod(fd.get(), existing.st_mode & 07777) != 0) ||
      !WriteAll(fd.get(), bytes) || fsync(fd.get()) != 0 || !fd.Close()) {
    error = ErrorFromErrno();
    return false;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    error = ErrorFromErrno();
    return false;
  }
  cleanup.Keep();
  // The rename itself is durable once the folder is flushed; a failure here
  // does not undo it, so it is not reported.
  Descriptor folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return true;
}

}  // namespace vornel
