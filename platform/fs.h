#pragma once
// File system services: program folder, existence tests, listings, folders,
// copies and the long form of a folder path.

#include <string>
#include <vector>

namespace vornel {

// The separator that joins path parts ("/" here, "\" on Windows).
inline constexpr char kPathSeparator = '/';

// Whether two names that differ only in letter case name one file. Here
// "a.jpg" and "A.JPG" are two files (each its own image with its own text);
// on Windows they are one.
bool FileNamesIgnoreCase();

// Folder of the running executable, with a trailing separator.
std::string ProgramFolder();
// File name of the interactive executable as installed ("Vornel").
std::string ProgramExecutableName();
std::string CurrentDirectory();

// A file exists when the system reports it and it is not a folder. A folder,
// a wildcard pattern or a path that cannot be reached counts as missing; a
// locked, hidden or read-only file exists.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// True when this account may create files in the folder.
bool FolderWritable(const std::string& folder);
// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
// One attempt: copies source over target, replacing an existing target.
bool CopyFileOver(const std::string& source, const std::string& target);

struct DirEntry {
  std::string name;          // as the listing gives it
  bool isDirectory = false;
  bool isHidden = false;     // the name starts with "."
  bool isSystem = false;     // neither a regular file nor a folder
};

// Entries of a folder ("." and ".." included, as a Windows search returns
// them), in the order the listing gives them. False when it cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirEntry>& entries);

struct SystemErrorInfo {
  int code = 0;
  std::string text;  // the system's text for the code
};

// Long form of a folder path. No short names exist here: the folder must
// exist and is returned as given. On failure returns false and fills error.
bool LongPathName(const std::string& path, std::string& longPath, SystemErrorInfo& error);

}  // namespace vornel
