// ASSOC: the .htm association, as the user's default application for text/html.
#include <cstdio>

#include "association/freedesktop/file_type_commands.h"

int main(int argc, char** argv) {
  const auto reply = vornel::AssocCommand(std::vector<std::string>(argv + 1, argv + argc));
  std::fwrite(reply.output.data(), 1, reply.output.size(), stdout);
  std::fwrite(reply.errors.data(), 1, reply.errors.size(), stderr);
  return reply.exitCode;
}
