#pragma once
// File system services: program folder, existence tests, listings, folders,
// copies and the long form of a folder path.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vornel {

// The separator that joins path parts: "\" on Windows, "/" elsewhere.
// A folder part of a path ends at the last of kPathDelimiters: on Windows
// the separator or a drive colon ("C:scan.jpg").
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathDelimiters = "\\:";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathDelimiters = "/";
#endif

// Whether two names that differ only in letter case name one file. Here
// "a.jpg" and "A.JPG" are two files (each its own image with its own text);
// on Windows they are one.
bool FileNamesIgnoreCase();

// Folder of the running executable, with a trailing separator.
std::string ProgramFolder();
// File name of the interactive executable as installed ("Vornel", on
// Windows "Vornel.exe").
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
// Creates a folder that does not exist yet, for this account alone on Linux
// (0700; on Windows the account's temporary folder is its own already).
// False when anything of that name is there, a link included: a folder made
// ahead by someone else is never taken for ours.
bool CreateNewFolder(const std::string& path);
// Creates an empty file that did not exist before (never through a link):
// Created, Exists when anything of that name is there, or Failed with the
// system's reason.
enum class NewFileResult { Created, Exists, Failed };
NewFileResult CreateNewFile(const std::string& path, std::string& error);
// Reads the whole file; false with the system's reason ("it is a folder"
// for a folder).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);
// Removes the folder when it is empty; false otherwise (nothing is removed).
bool RemoveEmptyFolder(const std::string& path);
// Removes the folder with everything in it, links as links (never what they
// point to). Only for a folder the program made for itself. True when it is
// gone afterwards.
bool RemoveFolderTree(const std::string& path);
// One attempt: copies source over target, replacing an existing target.
bool CopyFileOver(const std::string& source, const std::string& target);

struct DirEntry {
  std::string name;          // as the listing gives it
  // The 8.3 alias that Windows gives a long name; empty when the name has
  // none (always on Linux).
  std::string shortName;
  bool isDirectory = false;
  bool isHidden = false;     // hidden attribute; on Linux: the name starts with "."
  bool isSystem = false;     // system attribute; on Linux: neither a regular file nor a folder
  // The part of the file's identity the listing gives at no extra cost (see
  // ListedPart); 0 when the listing gave none.
  std::uint64_t listedIdentity = 0;
};

// Entries of a folder ("." and ".." included, as a Windows search returns
// them), in the order the listing gives them. False when it cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirEntry>& entries);
// The same, one entry at a time: a folder of a million files is listed
// without holding its entries all at once.
bool ListDirectory(const std::string& folder, const std::function<void(DirEntry&)>& visit);
// The entry of that name in the folder as a listing of the folder gives it,
// without listing the folder; false when the folder has no such entry.
// folder ends with its separator.
bool EntryOf(const std::string& folder, const std::string& name, DirEntry& entry);

struct SystemErrorInfo {
  int code = 0;
  std::string text;  // the system's text for the code
};

// Long form of a folder path (GetLongPathNameA on Windows). On Linux no short
// names exist: the folder must exist and is returned as given. On failure
// returns false and fills error.
bool LongPathName(const std::string& path, std::string& longPath, SystemErrorInfo& error);

// The long name (without folder) of the first directory entry that matches
// path, of any kind: a folder, a hidden or system file, and on Windows an
// 8.3 alias or a wildcard pattern too. False when nothing matches.
bool FirstMatchingEntryName(const std::string& path, std::string& name);

// Which file a path names, and which version of it. A file saved over by a
// rename, or removed and made anew under the same name, is another file; a
// file written to is another version of the same file. On Linux: device,
// inode and change time; on Windows: volume serial number, file ID and last
// write time.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::int64_t changed = 0;
  bool operator==(const FileIdentity&) const = default;
  // The same file (or folder), whatever has been written to it since.
  bool SameFile(const FileIdentity& other) const { return volume == other.volume && file == other.file; }
};
// The identity of what path names now, links followed; false when nothing
// can be reached there.
bool IdentityOf(const std::string& path, FileIdentity& identity);
// The part of an identity that a folder's listing tells without looking at
// each file (DirEntry::listedIdentity): the inode on Linux, the last write
// time on Windows. Two files whose parts differ are not the same version.
std::uint64_t ListedPart(const FileIdentity& identity);

}  // namespace vornel
