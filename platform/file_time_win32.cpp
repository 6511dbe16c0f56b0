#include "platform/file_time.h"

#include <windows.h>

namespace vornel {

bool FileModifiedBefore(const std::string& path, const std::string& reference) {
  WIN32_FILE_ATTRIBUTE_DATA file{};
  WIN32_FILE_ATTRIBUTE_DATA other{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &file) ||
      !GetFileAttributesExA(reference.c_str(), GetFileExInfoStandard, &other)) {
    return false;
  }
  return CompareFileTime(&file.ftLastWriteTime, &other.ftLastWriteTime) < 0;
}

}  // namespace vornel
