#pragma once
// The Windows rule for splitting a command line into arguments, kept for the
// Windows build: on Linux the shell has already split it.

#include <string>
#include <vector>

namespace vornel {

// Arguments are separated by runs of characters with codes up to 32. A double
// quote opens a stretch that ends at the next double quote or at the end;
// inside it such characters belong to the argument and the quotes are dropped.
// Two double quotes where an argument would begin are skipped, so an empty
// quoted argument counts as none. A backslash has no special meaning.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace vornel
