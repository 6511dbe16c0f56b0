#pragma once
// Modification times, compared: enough to tell a file written before another
// from one written after it.

#include <string>

namespace vornel {

// True when both files exist and path was last modified strictly before
// reference. Files written in the same clock tick count as not older.
bool FileModifiedBefore(const std::string& path, const std::string& reference);

}  // namespace vornel
