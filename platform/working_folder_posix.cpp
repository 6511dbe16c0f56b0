/*
 * On POSIX, gives the help text's folder words and enters the working folder. Only when it is the
 * user's own is it first created, privately, before the chdir.
 */
#include "platform/working_folder.h"

#include <unistd.h>

#include <cerrno>

#include "platform/fs.h"
#include "platform/system_names_posix.h"
#include "platform/user_config.h"

namespace vornel {

std::string UserWorkingFolderWords() { return "$XDG_STATE_HOME/vornel, by default ~/.local/state/vornel"; }

bool EnterWorkingFolder(std::string& error) {
  if (WorkingInUserFolder() && !CreatePrivateFolder(WorkingFolder(), error)) return false;
  if (chdir(SystemName(WorkingFolder()).c_str()) != 0) {
    error = "cannot change into the working folder " + WorkingFolder() + ": " + SystemErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace vornel
