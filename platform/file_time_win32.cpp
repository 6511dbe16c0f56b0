/*
 * Windows versions of the file-time questions, read with GetFileAttributesExW on the wide form of
 * each path without opening the file; a path that cannot be reached gives false.
 */
#include "platform/file_time.h"

#include <windows.h>

#include "platform/wide_win32.h"

namespace vornel {

bool FileModifiedBefore(const std::string& path, const std::string& reference) {
  WIN32_FILE_ATTRIBUTE_DATA file{};
  WIN32_FILE_ATTRIBUTE_DATA other{};
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &file) ||
      !GetFileAttributesExW(WidePath(reference).c_str(), GetFileExInfoStandard, &other)) {
    return false;
  }
  // CompareFileTime is negative only for a strictly earlier write time, so equal times count as
  // not older.
  return CompareFileTime(&file.ftLastWriteTime, &other.ftLastWriteTime) < 0;
}

}  // namespace vornel

namespace vornel {

bool StampOfFile(const std::string& path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA file{};
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &file) ||
      (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  // 100-nanosecond ticks since 1601, split like the POSIX stamp.
  const std::int64_t ticks = (static_cast<std::int64_t>(file.ftLastWriteTime.dwHighDateTime) << 32) |
                             file.ftLastWriteTime.dwLowDateTime;
  // For example, 25000000 ticks give 2 seconds with 5000000 ticks left over, which times 100 is
  // 500000000 ns; the size joins its two 32-bit halves.
  stamp = {(static_cast<std::int64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow,
           ticks / 10000000, (ticks % 10000000) * 100};
  return true;
}

}  // namespace vornel
