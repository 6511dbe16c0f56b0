#include "platform/atomic_write.h"

#include "platform/descriptor_posix.h"
#include "platform/system_names_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace vornel {
namespace {

SystemErrorInfo ErrorFromCode(int code) { return {code, SystemErrorText(code)}; }

// The file a link names, or the link's own path when it leads nowhere (the
// system's bytes, as the path is given).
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

// The temporary names: prefix, writer's process id, "-", number, suffix.
constexpr char kTemporaryPrefix[] = ".~vn";
constexpr char kTemporarySuffix[] = ".tmp";

// Numbers the temporary names of this process.
std::atomic<unsigned> nameCounter{0};

// A hidden name of a few bytes, whatever the length of the file's own name,
// so that it fits wherever that name fits.
std::string TemporaryName(const std::string& folder) {
  return folder + kTemporaryPrefix + std::to_string(getpid()) + "-" + std::to_string(++nameCounter) +
         kTemporarySuffix;
}

// The writer's process id in a temporary name of ours, if it is one.
std::optional<pid_t> WriterOfTemporaryName(const std::string& name) {
  const std::string prefix = kTemporaryPrefix;
  const std::string suffix = kTemporarySuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return std::nullopt;
  if (middle.find_first_not_of("0123456789-") != std::string::npos ||
      middle.find('-', dash + 1) != std::string::npos || dash > 9)
    return std::nullopt;
  const pid_t pid = static_cast<pid_t>(std::stol(middle.substr(0, dash)));
  if (pid <= 0) return std::nullopt;
  return pid;
}

// When the process with this id started, in seconds since the epoch
// (rounded down), or nothing when it cannot be told.
std::optional<std::time_t> ProcessStartTime(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(statFile, line)) return std::nullopt;
  // The command name in parentheses may hold blanks: fields are counted
  // after its closing parenthesis; the start time is field 22.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int number = 3; number <= 22; ++number) {
    if (!(fields >> field)) return std::nullopt;
  }
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  std::ifstream systemStat("/proc/stat");
  std::string key;
  long long bootTime = -1;
  while (systemStat >> key) {
    if (key == "btime") {
      systemStat >> bootTime;
      break;
    }
    systemStat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  if (ticksPerSecond <= 0 || bootTime < 0) return std::nullopt;
  return static_cast<std::time_t>(bootTime + std::stoll(field) / ticksPerSecond);
}

// True when the process that wrote a file last modified at modified can no
// longer be running: no process has its id, or the one that has it started
// later than the write (the id was given again). The start time is known to
// the second, so a start within two seconds of the write proves nothing.
bool WriterIsGone(pid_t pid, std::time_t modified) {
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::optional<std::time_t> started = ProcessStartTime(pid);
  return started && *started > modified + 2;
}

}  // namespace

void RemoveLeftoverTemporaryFiles(const std::string& folder) {
  const std::string systemFolder = SystemName(folder);
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      opendir(systemFolder.empty() ? "." : systemFolder.c_str()), closedir);
  if (!listing) return;
  const std::string prefix =
      systemFolder.empty() || systemFolder.back() == '/' ? systemFolder : systemFolder + "/";
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing.get())) {
    const std::optional<pid_t> writer = WriterOfTemporaryName(entry->d_name);
    if (!writer) continue;
    const std::string path = prefix + entry->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_mtime >= now) continue;
    if (WriterIsGone(*writer, info.st_mtime)) unlink(path.c_str());
  }
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           SystemErrorInfo& error, LinkAtPath links) {
  const std::string name = SystemName(path);
  std::string target = name;
  struct stat existing {};
  bool replacing = lstat(name.c_str(), &existing) == 0;
  if (replacing && S_ISLNK(existing.st_mode)) {
    if (links == LinkAtPath::kRefuse) {
      error = ErrorFromCode(ELOOP);
      return false;
    }
    target = LinkTarget(name);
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
  // A file without any write permission bit is read-only for every user,
  // root included, as the read-only attribute is on Windows: the rename
  // would replace it whatever its mode says.
  if (replacing && S_ISREG(existing.st_mode) &&
      (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = ErrorFromCode(EACCES);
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
