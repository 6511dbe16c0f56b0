/*
 * Reads and writes whole user text files and reports each failure as a one-line message in error.
 * Writing makes the file's folder first, then replaces the file in one step and adds the system's
 * reason when that fails.
 */
#include "association/freedesktop/user_text_file.h"

#include "files/find_files.h"
#include "platform/atomic_write.h"
#include "platform/fs.h"
#include "platform/locked_file.h"

namespace vornel {

bool ReadUserTextFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  if (!FileExists(path)) {
    // Nothing at path is not an error: the caller starts from an empty text.
    if (!DirectoryExists(path)) return true;
    error = path + " is a folder";
    return false;
  }
  if (!ReadWholeFile(path, text)) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

bool WriteUserTextFile(const std::string& path, const std::string& text, std::string& error) {
  const std::string folder = FolderPart(path);
  // A bare file name has no folder part, so nothing is created.
  if (!folder.empty() && !CreateDirectories(folder)) {
    error = "cannot create " + folder;
    return false;
  }
  SystemErrorInfo systemError;
  // The user may keep these files elsewhere and link them here.
  if (ReplaceFileAtomically(path, text, systemError, LinkAtPath::kReplaceTarget)) return true;
  error = "cannot write " + path + ": " + systemError.text;
  return false;
}

}  // namespace vornel
