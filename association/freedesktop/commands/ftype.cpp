// FTYPE: the file type of the .htm association, as a desktop entry.
#include <cstdio>

#include "association/freedesktop/file_type_commands.h"

int main(int argc, char** argv) {
  const auto reply = vornel::FtypeCommand(std::vector<std::string>(argv + 1, argv + argc));
  std::fwrite(reply.output.data(), 1, reply.output.size(), stdout);
  std::fwrite(reply.errors.data(), 1, reply.errors.size(), stderr);
  return reply.exitCode;
}
