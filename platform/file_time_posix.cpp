/*
 * Answers both file-time questions with stat, which follows links, on each path mapped through
 * SystemName; a file that cannot be reached makes either answer false.
 */
#include "platform/file_time.h"

#include <sys/stat.h>

#include "platform/system_names_posix.h"

namespace vornel {

bool FileModifiedBefore(const std::string& path, const std::string& reference) {
  struct stat file {};
  struct stat other {};
  if (stat(SystemName(path).c_str(), &file) != 0 || stat(SystemName(reference).c_str(), &other) != 0)
    return false;
  // Seconds decide first, and nanoseconds only break a tie: 5.9 s is before 6.1 s even though
  // 900000000 ns exceeds 100000000 ns.
  if (file.st_mtim.tv_sec != other.st_mtim.tv_sec) return file.st_mtim.tv_sec < other.st_mtim.tv_sec;
  return file.st_mtim.tv_nsec < other.st_mtim.tv_nsec;
}

bool StampOfFile(const std::string& path, FileStamp& stamp) {
  struct stat file {};
  if (stat(SystemName(path).c_str(), &file) != 0 || S_ISDIR(file.st_mode)) return false;
  stamp = {static_cast<std::int64_t>(file.st_size), static_cast<std::int64_t>(file.st_mtim.tv_sec),
           static_cast<std::int64_t>(file.st_mtim.tv_nsec)};
  return true;
}

}  // namespace vornel
