#pragma once
// The environment block a child process starts with on Windows: ours, with
// edits. Shared by the hidden child processes and RunCommand.

#include <string>
#include <vector>

namespace vornel {

// Our environment block with "NAME=value" edits, each replacing the
// variable of that name or added ("NAME" alone removes it): the strings one after the other, each
// ended by a zero, the block by one more.
std::wstring EnvironmentBlockWith(const std::vector<std::string>& edits);

}  // namespace vornel
