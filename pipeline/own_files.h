#pragma once
// The program's own files: where the hand-off, batch and lock files live, and
// which names a scan's text or picture must never take. The pipeline and the
// relay find them through these functions only, so that a copy whose program
// folder is not writable can keep them in a working folder of its own.

#include <string>

namespace vornel {

inline constexpr const char* kHandOffFileName = "Flag.txt";
inline constexpr const char* kEngineBatchFileName = "FRCMD.bat";
inline constexpr const char* kRunLockFileName = "Vornel.lock";

// Folder of the hand-off, batch and lock files, with a trailing separator:
// the working folder unless redirected.
std::string OwnFilesFolder();
// Keeps the program's own files in folder (with a trailing separator) from
// now on; an empty folder goes back to the program folder.
void RedirectOwnFiles(const std::string& folder);
// OwnFilesFolder() + name.
std::string OwnFilePath(const std::string& name);

// True when path names one of the program's own files (settings, caption,
// hand-off, batch, lock and association files) in the program folder, the
// own-files folder or the current directory, where the program reads and
// writes them. Names are compared ignoring letter case, folders by what they
// really are, so no spelling of the path slips by.
bool IsOwnFile(const std::string& path);

}  // namespace vornel
