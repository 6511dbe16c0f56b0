#pragma once
#include <string>

namespace vornel {

// Writes the path, made absolute against the current directory, as the only
// line of "Flag.txt" in the working folder when it names a regular file;
// beeps once when that fails. Always returns 0.
int RunRelay(const std::string& firstArgument);

}  // namespace vornel
