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

SystemErrorInfo ErrorFromCode(int code) { return {code, std::strerror(code)}; }

// The file a link names, or the link's own path when it leads nowhere.
std::string LinkTarget(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The folder part of path with its trailing separator; empty for a bare name.
std::string FolderWithSeparator(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Numbers the temporary names of this process.
std::atomic<unsigned> nameCounter{0};

// A hidden name of a few bytes, whatever the length of the file's own name,
// so that it fits wherever that name fits.
std::string TemporaryName(const std::string& folder) {
  return folder + ".~vn" + std::to_string(getpid()) + "-" + std::to_string(++nameCounter) + ".tmp";
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           SystemErrorInfo& error, LinkAtPath links) {
  std::string target = path;
  struct stat existing {};
  bool replacing = lstat(path.c_str(), &existing) == 0;
  if (replacing && S_ISLNK(existing.st_mode)) {
    if (links == LinkAtPath::kRefuse) {
      error = ErrorFromCode(ELOOP);
      return false;
    }
    target = LinkTarget(path);
    replacing = lstat(target.c_str(), &existing) == 0;
  }
  if (replacing && S_ISDIR(existing.st_mode)) {
    error = ErrorFromCode(EISDIR);
    return false;
  }
  // A device, pipe or socket in the file's place is not the program's file.
  if (replacing && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    error = ErrorFromCode(EINVAL);
    return false;
  }

  // Created as an ordinary new file would be (the umask applies), then given
  // the replaced file's mode.
  const std::string folder = FolderWithSeparator(target);
  std::string temporary;
  int rawFd = -1;
  for (int attempt = 0; attempt < 100 && rawFd < 0; ++attempt) {
    temporary = TemporaryName(folder);
    rawFd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (rawFd < 0 && errno != EEXIST) break;
  }
  if (rawFd < 0) {
    error = ErrorFromCode(errno);
    return false;
  }
  Descriptor fd(rawFd);
  TemporaryFile cleanup(temporary);
  auto failed = [&error] {
    error = ErrorFromCode(errno);
    return false;
  };
  struct stat created {};
  if (fstat(fd.get(), &created) != 0) return failed();
  const mode_t wantedMode = replacing && S_ISREG(existing.st_mode) ? existing.st_mode & 07777
                                                                   : created.st_mode & 07777;
  // Only when it differs: file systems without permissions (FAT, exFAT)
  // may refuse any change.
  if (wantedMode != (created.st_mode & 07777) && fchmod(fd.get(), wantedMode) != 0) return failed();
  if (!WriteAll(fd.get(), bytes) || fsync(fd.get()) != 0 || !fd.Close()) return failed();
  if (rename(temporary.c_str(), target.c_str()) != 0) return failed();
  cleanup.Keep();
  // The rename itself is durable once the folder is flushed; a failure here
  // does not undo it, so it is not reported.
  Descriptor folderFd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) fsync(folderFd.get());
  return true;
}

}  // namespace vornel
