#include "platform/working_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

// The effective ids decide, as they do for the writes that follow.
bool MayWriteInto(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool WorkingInUserFolder() {
  static const bool inUserFolder = !MayWriteInto(ProgramFolder());
  return inUserFolder;
}

std::string WorkingFolder() {
  static const std::string folder = WorkingInUserFolder() ? UserStateFolder() : ProgramFolder();
  return folder;
}

bool EnterWorkingFolder(std::string& error) {
  if (WorkingInUserFolder() && !CreatePrivateFolder(WorkingFolder(), error)) return false;
  if (chdir(WorkingFolder().c_str()) != 0) {
    error = "cannot change into the working folder " + WorkingFolder() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vornel
