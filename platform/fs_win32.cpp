/*
 * Answers the program's file-system questions and makes its changes on Windows: existence and
 * writability tests, folder creation and removal, whole-file reads, directory listings, long-name
 * lookups and file identities. Paths arrive as UTF-8, reach the wide Win32 calls through WidePath,
 * and names come back through Utf8. Directory searches go through Search, which closes the find
 * handle on scope exit, and kernel handles sit in Handle, so every early return closes what it
 * opened.
 */
#include "platform/fs.h"

#include "platform/handle_win32.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/wide_win32.h"

namespace vornel {
namespace {

// Closes a directory search when it goes out of scope.
class Search {
 public:
  // The constructor already fills found with the first match, so callers read it before calling
  // Next; an invalid handle leaves the reason in GetLastError.
  Search(const std::string& pattern, WIN32_FIND_DATAW& found)
      : handle_(FindFirstFileW(WidePath(pattern).c_str(), &found)) {}
  ~Search() {
    if (Valid()) FindClose(handle_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& found) { return FindNextFileW(handle_, &found) != 0; }

 private:
  HANDLE handle_;
};

// A trailing ':' counts, so "C:" becomes the pattern "C:*" rather than "C:\*".
bool EndsWithDelimiter(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

// A path as the program shows it: the long-path prefix that WidePath adds
// is the system's business.
std::string WithoutLongPathPrefix(const std::string& path) {
  // The UNC prefix is eight characters: "\\?\UNC\srv\share" becomes "\\srv\share"; the plain
  // prefix is four.
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// One 64-bit count of 100-nanosecond intervals; ListedPart hands back the same number, so a
// listing's listedIdentity compares directly with IdentityOf's changed.
std::uint64_t LastWriteTicks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A directory entry as a search found it.
DirEntry EntryFound(const WIN32_FIND_DATAW& found) {
  DirEntry entry;
  entry.name = Utf8(found.cFileName);
  entry.shortName = Utf8(found.cAlternateFileName);
  entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.isHidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.isSystem = (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  entry.listedIdentity = LastWriteTicks(found.ftLastWriteTime);
  return entry;
}

// An empty path counts as missing instead of reaching the system.
DWORD Attributes(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WidePath(path).c_str());
}

}  // namespace

// NTFS and FAT keep a name's letter case but find it in any case.
bool FileNamesIgnoreCase() { return true; }

std::string ProgramFolder() {
  // Worked out once, on the first call; later calls return the stored copy.
  static const std::string folder = [] {
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
      if (length == 0) return std::string(".\\");
      // A truncated result returns the full buffer size, so only a shorter length proves the whole
      // path fit; otherwise the buffer doubles, 260 then 520 and so on.
      if (length < wide.size()) {
        wide.resize(length);
        break;
      }
      wide.resize(wide.size() * 2);
    }
    const std::string path = Utf8(wide);
    // Keeps the trailing separator; with none, npos plus one wraps to zero and the result is
    // empty.
    return path.substr(0, path.find_last_of("\\/") + 1);
  }();
  return folder;
}

std::string ProgramExecutableName() { return "Vornel.exe"; }

std::string CurrentDirectory() {
  // The first call's size includes the terminating null and the second returns the length without
  // it, so a length of size or more means the directory changed in between and yields an empty
  // string.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, path.data());
  if (length == 0 || length >= size) return {};
  path.resize(length);
  return Utf8(path);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderWritable(const std::string& folder) {
  if (folder.empty() || !DirectoryExists(folder)) return false;
  // Access rules decide, not the folder's read-only attribute: a file is
  // made and removed again at once.
  std::string probe = folder;
  if (!EndsWithDelimiter(probe)) probe += '\\';
  // The process id keeps two running copies apart; CREATE_NEW fails on an existing probe, and
  // delete-on-close removes the file when the Handle closes at return.
  probe += ".vornel-probe-" + std::to_string(GetCurrentProcessId());
  Handle file(CreateFileW(WidePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return file.Valid();
}

bool CreateDirectories(const std::string& path) {
  if (DirectoryExists(path)) return true;
  // Every parent in turn, from the root down; the ones that exist (and the
  // drive itself) refuse, which is harmless.
  for (std::size_t at = path.find_first_of("\\/"); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    // Skipping position zero avoids creating an empty path for "\share" or "/x"; "C:\a\b" tries
    // "C:" and "C:\a" here, then the next step makes "C:\a\b".
    if (at > 0) CreateDirectoryW(WidePath(path.substr(0, at)).c_str(), nullptr);
  }
  CreateDirectoryW(WidePath(path).c_str(), nullptr);
  // Judged by the end state, so a folder made meanwhile by someone else still counts as success.
  return DirectoryExists(path);
}

bool CreateNewFolder(const std::string& path) { return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0; }

NewFileResult CreateNewFile(const std::string& path, std::string& error) {
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (file.Valid()) return NewFileResult::Created;
  const DWORD code = GetLastError();
  // An existing file is reported as Exists and leaves error untouched.
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return NewFileResult::Exists;
  error = SystemErrorText(code);
  return NewFileResult::Failed;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  // Checked first so a folder gets a readable message instead of the system's access error.
  if (DirectoryExists(path)) {
    error = "it is a folder";
    return false;
  }
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Sharing write access lets a file another program is still writing be read.
  if (!file.Valid() || !ReadAll(file.get(), bytes)) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  return true;
}

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryW(WidePath(path).c_str()) != 0; }

bool RemoveFolderTree(const std::string& path) {
  std::error_code error;
  // Errors are swallowed; success means only that the folder is gone afterwards.
  std::filesystem::remove_all(std::filesystem::path(WidePath(path)), error);
  return !DirectoryExists(path);
}

bool CopyFileOver(const std::string& source, const std::string& target) {
  // FALSE lets the copy replace an existing target; FileExists rejects a folder as source.
  return FileExists(source) && CopyFileW(WidePath(source).c_str(), WidePath(target).c_str(), FALSE) != 0;
}

bool ListDirectory(const std::string& folder, std::vector<DirEntry>& entries) {
  return ListDirectory(folder, [&](DirEntry& entry) { entries.push_back(std::move(entry)); });
}

bool ListDirectory(const std::string& folder, const std::function<void(DirEntry&)>& visit) {
  // An empty folder means the current one, giving the pattern ".\*".
  std::string pattern = folder.empty() ? std::string(".") : folder;
  if (!EndsWithDelimiter(pattern)) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found{};
  Search search(pattern, found);
  // A search that finds nothing is an empty listing and still succeeds; any other failure returns
  // false.
  if (!search.Valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    DirEntry item = EntryFound(found);
    visit(item);
  } while (search.Next(found));
  return true;
}

bool EntryOf(const std::string& folder, const std::string& name, DirEntry& entry) {
  // A name with a wildcard would match other entries; no file has one.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?\\/:") != std::string::npos)
    return false;
  WIN32_FIND_DATAW found{};
  // The name is appended directly, so folder must already end with a delimiter.
  Search search(folder + name, found);
  if (!search.Valid()) return false;
  entry = EntryFound(found);
  return true;
}

bool LongPathName(const std::string& path, std::string& longPath, SystemErrorInfo& error) {
  const std::wstring widePath = WidePath(path);
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetLongPathNameW(widePath.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      const DWORD code = GetLastError();
      error = {static_cast<int>(code), SystemErrorText(code)};
      return false;
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    // Longer than the buffer: length is the size it needs.
    buffer.assign(length, L'\0');
  }
  longPath = WithoutLongPathPrefix(Utf8(buffer));
  return true;
}

// The path may hold wildcards; only the first match's name is returned.
bool FirstMatchingEntryName(const std::string& path, std::string& name) {
  WIN32_FIND_DATAW found{};
  Search search(path, found);
  if (!search.Valid()) return false;
  name = Utf8(found.cFileName);
  return true;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  if (path.empty()) return false;
  // No access asked for: the file's information only, also of a file that
  // another program holds open; backup semantics open a folder too.
  Handle file(CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.get(), &info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  // Volume serial number plus the 64-bit file index name one file on that volume, whatever path
  // reached it.
  identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.changed = static_cast<std::int64_t>(LastWriteTicks(info.ftLastWriteTime));
  return true;
}

std::uint64_t ListedPart(const FileIdentity& identity) { return static_cast<std::uint64_t>(identity.changed); }

}  // namespace vornel
