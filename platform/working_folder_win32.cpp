/*
 * On Windows, gives the help text's folder words and enters the working folder. Only when it is
 * the user's own is it first created, and the current directory is set through the wide path form.
 */
#include "platform/working_folder.h"

#include <windows.h>

#include "platform/wide_win32.h"

#include "platform/fs.h"
#include "platform/handle_win32.h"
#include "platform/user_config.h"

namespace vornel {

std::string UserWorkingFolderWords() { return "%LOCALAPPDATA%\\vornel"; }

bool EnterWorkingFolder(std::string& error) {
  if (WorkingInUserFolder() && !CreatePrivateFolder(WorkingFolder(), error)) return false;
  if (!SetCurrentDirectoryW(WidePath(WorkingFolder()).c_str())) {
    error = "cannot change into the working folder " + WorkingFolder() + ": " +
            SystemErrorText(GetLastError());
    return false;
  }
  return true;
}

}  // namespace vornel
