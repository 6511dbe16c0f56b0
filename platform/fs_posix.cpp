/*
 * Linux file-system services built on POSIX calls and std::filesystem. Paths pass through
 * SystemName on the way in and through ProgramName on the way out. Most answers come from one
 * stat, lstat or open call, while listings walk a directory stream one entry at a time. There are
 * no short names, and letter case always matters.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/system_names_posix.h"

namespace vornel {
namespace {

// Closes a directory stream when it goes out of scope.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::string ErrorText(int code) { return SystemErrorText(code); }

}  // namespace

bool FileNamesIgnoreCase() { return false; }

std::string ProgramFolder() {
  // Worked out once on the first call and then kept; when /proc/self/exe cannot be read, the
  // folder is "./".
  static const std::string folder = [] {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string("./");
    std::string path = ProgramName(exe.parent_path().string());
    // A parent such as "/usr/bin" becomes "/usr/bin/", while the root "/" already ends with the
    // separator.
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    return path;
  }();
  return folder;
}

std::string ProgramExecutableName() { return "Vornel"; }

std::string CurrentDirectory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string() : ProgramName(path.string());
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a file exists and a dangling link does not; an empty path
  // counts as missing at once.
  return !path.empty() && stat(SystemName(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(SystemName(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderWritable(const std::string& folder) {
  return !folder.empty() && DirectoryExists(folder) && access(SystemName(folder).c_str(), W_OK | X_OK) == 0;
}

bool CreateDirectories(const std::string& path) {
  if (DirectoryExists(path)) return true;
  std::error_code error;
  // The error is ignored because the answer comes from looking again, so a folder that another
  // process made meanwhile still counts.
  std::filesystem::create_directories(SystemName(path), error);
  return DirectoryExists(path);
}

// mkdir does not follow a final link, so any existing name makes it fail.
bool CreateNewFolder(const std::string& path) { return mkdir(SystemName(path).c_str(), 0700) == 0; }

NewFileResult CreateNewFile(const std::string& path, std::string& error) {
  // O_CREAT with O_EXCL fails on any existing name, a dangling link included, and the umask trims
  // the 0666 mode.
  const int fd = open(SystemName(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    close(fd);
    return NewFileResult::Created;
  }
  if (errno == EEXIST) return NewFileResult::Exists;
  error = SystemErrorText(errno);
  return NewFileResult::Failed;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  if (DirectoryExists(path)) {
    error = "it is a folder";
    return false;
  }
  std::ifstream file(SystemName(path), std::ios::binary);
  if (!file) {
    error = SystemErrorText(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = "it cannot be read";
    return false;
  }
  return true;
}

bool RemoveEmptyFolder(const std::string& path) { return rmdir(SystemName(path).c_str()) == 0; }

bool RemoveFolderTree(const std::string& path) {
  std::error_code error;
  // remove_all deletes links themselves and not what they point to; its error is ignored, and
  // success means the folder is gone afterwards.
  std::filesystem::remove_all(std::filesystem::path(SystemName(path)), error);
  return !DirectoryExists(path);
}

bool CopyFileOver(const std::string& source, const std::string& target) {
  std::error_code error;
  if (!FileExists(source)) return false;
  std::filesystem::copy_file(SystemName(source), SystemName(target),
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

bool ListDirectory(const std::string& folder, std::vector<DirEntry>& entries) {
  return ListDirectory(folder, [&](DirEntry& entry) { entries.push_back(std::move(entry)); });
}

bool ListDirectory(const std::string& folder, const std::function<void(DirEntry&)>& visit) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : SystemName(folder).c_str()));
  if (!dir) return false;
  const int dirFd = dirfd(dir.get());
  DirEntry item;
  while (const dirent* entry = readdir(dir.get())) {
    item.name = ProgramName(entry->d_name);
    item.isHidden = !item.name.empty() && item.name[0] == '.';
    item.listedIdentity = entry->d_ino;
    unsigned char type = entry->d_type;
    // Links are resolved with fstatat relative to the open stream, so a link to a folder lists as
    // a folder, and a dangling link lists as a system entry.
    if (type == DT_UNKNOWN || type == DT_LNK) {
      // Follow links and ask when the listing does not say what the entry is.
      struct stat info {};
      if (fstatat(dirFd, entry->d_name, &info, 0) == 0) {
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
      } else {
        type = DT_UNKNOWN;
      }
    }
    item.isDirectory = type == DT_DIR;
    item.isSystem = type != DT_DIR && type != DT_REG;
    // visit receives the same reused DirEntry each round with its fields overwritten; shortName is
    // never set and stays empty.
    visit(item);
  }
  return true;
}

bool EntryOf(const std::string& folder, const std::string& name, DirEntry& entry) {
  // Names that are not a single entry of the folder, such as ".." or "a/b", are refused before any
  // lookup.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  const std::string path = SystemName(folder + name);
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  entry.name = name;
  entry.shortName.clear();
  entry.isHidden = name[0] == '.';
  // The inode is the link's own, as readdir's d_ino would be, while the kind below comes from what
  // the link points to.
  entry.listedIdentity = static_cast<std::uint64_t>(info.st_ino);
  // A link is what it points to, as in a listing.
  if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) info.st_mode = 0;
  entry.isDirectory = S_ISDIR(info.st_mode);
  entry.isSystem = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
  return true;
}

bool LongPathName(const std::string& path, std::string& longPath, SystemErrorInfo& error) {
  struct stat info {};
  if (path.empty()) {
    error = {ENOENT, ErrorText(ENOENT)};
    return false;
  }
  if (stat(SystemName(path).c_str(), &info) != 0) {
    const int code = errno;
    error = {code, ErrorText(code)};
    return false;
  }
  longPath = path;
  return true;
}

bool FirstMatchingEntryName(const std::string& path, std::string& name) {
  // No wildcards and no short names here: the entry that matches is the path
  // itself, whatever kind of entry it is.
  const std::size_t slash = path.rfind(kPathSeparator);
  // Without a separator the whole path is the name; a path that ends in "/" has an empty last part
  // and fails.
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat info {};
  if (last.empty() || stat(SystemName(path).c_str(), &info) != 0) return false;
  name = last;
  return true;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (path.empty() || stat(SystemName(path).c_str(), &info) != 0) return false;
  identity.volume = static_cast<std::uint64_t>(info.st_dev);
  identity.file = static_cast<std::uint64_t>(info.st_ino);
  // The change time in nanoseconds moves on any write or attribute change, so a rewritten file
  // gets a new identity while SameFile still holds.
  identity.changed = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return true;
}

std::uint64_t ListedPart(const FileIdentity& identity) { return identity.file; }

}  // namespace vornel
