#include "platform/file_time.h"

#include <sys/stat.h>

namespace vornel {

bool FileModifiedBefore(const std::string& path, const std::string& reference) {
  struct stat file {};
  struct stat other {};
  if (stat(path.c_str(), &file) != 0 || stat(reference.c_str(), &other) != 0) return false;
  if (file.st_mtim.tv_sec != other.st_mtim.tv_sec) return file.st_mtim.tv_sec < other.st_mtim.tv_sec;
  return file.st_mtim.tv_nsec < other.st_mtim.tv_nsec;
}

}  // namespace vornel
