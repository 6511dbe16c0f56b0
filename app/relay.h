#pragma once
#include <string>

namespace vornel {

// Writes the path as the only line of "Flag.txt" in the working folder when a
// file exists under it; beeps once when that fails. Always returns 0.
int RunRelay(const std::string& firstArgument);

}  // namespace vornel
