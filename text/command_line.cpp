/*
 * Splits in one pass: skip separators and leading empty quote pairs, then gather one argument's
 * bytes, flipping quoted at each double quote, which is dropped.
 */
#include "text/command_line.h"

namespace vornel {
namespace {

// The cast keeps bytes above 127 from counting as separators where char is signed.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  for (;;) {
    while (i < n && IsSeparator(commandLine[i])) ++i;
    // An empty quoted pair where an argument begins is not an argument.
    while (i + 1 < n && commandLine[i] == '"' && commandLine[i + 1] == '"') {
      i += 2;
      while (i < n && IsSeparator(commandLine[i])) ++i;
    }
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    // An unclosed quote runs to the end: `"a b` gives "a b"; `a""b` gives "ab".
    while (i < n && (quoted || !IsSeparator(commandLine[i]))) {
      if (commandLine[i] == '"') {
        quoted = !quoted;
      } else {
        argument += commandLine[i];
      }
      ++i;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace vornel
