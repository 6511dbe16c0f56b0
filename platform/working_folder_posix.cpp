#include "platform/working_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs.h"
#include "platform/user_config.h"

namespace vornel {

bool EnterWorkingFolder(std::string& error) {
  if (WorkingInUserFolder() && !CreatePrivateFolder(WorkingFolder(), error)) return false;
  if (chdir(WorkingFolder().c_str()) != 0) {
    error = "cannot change into the working folder " + WorkingFolder() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vornel
