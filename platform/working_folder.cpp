/*
 * Decides on first call, once per process, between the user's state folder and the program folder,
 * keeping both answers in function statics.
 */
#include "platform/working_folder.h"

#include "platform/fs.h"
#include "platform/user_config.h"

namespace vornel {

bool WorkingInUserFolder() {
  static const bool inUserFolder =
      FileExists(ProgramFolder() + kInstalledMarkFileName) || !FolderWritable(ProgramFolder());
  return inUserFolder;
}

std::string WorkingFolder() {
  static const std::string folder = WorkingInUserFolder() ? UserStateFolder() : ProgramFolder();
  return folder;
}

}  // namespace vornel
