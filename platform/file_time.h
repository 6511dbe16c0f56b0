#pragma once
// Modification times, compared: enough to tell a file written before another
// from one written after it, or a file that changed between two looks.

#include <cstdint>
#include <string>

namespace vornel {

// True when both files exist and path was last modified strictly before
// reference. Files written in the same clock tick count as not older.
bool FileModifiedBefore(const std::string& path, const std::string& reference);

// Size and modification time of a file: two equal stamps taken a while apart
// say that nobody wrote to it in between.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// False when the file cannot be reached or is not a file.
bool StampOfFile(const std::string& path, FileStamp& stamp);

}  // namespace vornel
