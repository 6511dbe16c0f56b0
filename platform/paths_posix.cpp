/*
 * Answers what a path names on POSIX through realpath, stat, lstat and readlink, turning names
 * into system form with SystemName and back with ProgramName. A link is replaced by making a fresh
 * one beside it and renaming it over the old, so the old link stays until the new one takes its
 * place.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/path_parts.h"
#include "platform/fs.h"
#include "platform/system_names_posix.h"

namespace vornel {

std::optional<std::string> CanonicalPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // With a null buffer realpath allocates the result itself; the unique_ptr frees it with free on
  // every return.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(SystemName(path).c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return ProgramName(resolved.get());
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(SystemName(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  // A trailing "/" keeps "/a/bc" from counting as inside "/a/b"; the root already ends in one. The
  // strict size check leaves out the folder itself.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string AccountTemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // TMPDIR counts only when it is absolute; an unset, empty or relative value falls back to
  // "/tmp".
  std::string path = folder && *folder == '/' ? ProgramName(folder) : SystemTemporaryFolder();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string SystemTemporaryFolder() { return "/tmp"; }

bool ReplaceLink(const std::string& target, const std::string& linkPath) {
  const std::string link = SystemName(linkPath);
  struct stat info {};
  // lstat does not follow the link, so only a link or nothing at all may be replaced.
  if (lstat(link.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) return false;
  const std::string folder = FolderPart(linkPath);
  if (!folder.empty() && !CreateDirectories(folder)) return false;
  // Made beside it under another name and renamed over it, so that the link
  // is never missing for an opener that runs meanwhile.
  const std::string fresh = link + ".new-" + std::to_string(getpid());
  // Clears anything left at this name by an earlier attempt under the same process id.
  unlink(fresh.c_str());
  if (symlink(SystemName(target).c_str(), fresh.c_str()) != 0) return false;
  if (rename(fresh.c_str(), link.c_str()) != 0) {
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> LinkTarget(const std::string& path) {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink(SystemName(path).c_str(), buffer.data(), buffer.size());
  if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
  return ProgramName(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

bool RemoveLink(const std::string& path) {
  const std::string link = SystemName(path);
  struct stat info {};
  if (lstat(link.c_str(), &info) != 0) return true;
  return S_ISLNK(info.st_mode) && unlink(link.c_str()) == 0;
}

}  // namespace vornel
