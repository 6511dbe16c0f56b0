#include "platform/fs.h"

#include "platform/handle_win32.h"

#include <windows.h>

namespace vornel {
namespace {

// Closes a directory search when it goes out of scope.
class Search {
 public:
  Search(const std::string& pattern, WIN32_FIND_DATAA& found)
      : handle_(FindFirstFileA(pattern.c_str(), &found)) {}
  ~Search() {
    if (Valid()) FindClose(handle_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAA& found) { return FindNextFileA(handle_, &found) != 0; }

 private:
  HANDLE handle_;
};

bool EndsWithDelimiter(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

std::uint64_t LastWriteTicks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

DWORD Attributes(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

}  // namespace

// NTFS and FAT keep a name's letter case but find it in any case.
bool FileNamesIgnoreCase() { return true; }

std::string ProgramFolder() {
  static const std::string folder = [] {
    std::string path(MAX_PATH, '\0');
    for (;;) {
      const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return std::string(".\\");
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of("\\/") + 1);
  }();
  return folder;
}

std::string ProgramExecutableName() { return "Vornel.exe"; }

std::string CurrentDirectory() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return {};
  std::string path(size, '\0');
  const DWORD length = GetCurrentDirectoryA(size, path.data());
  if (length == 0 || length >= size) return {};
  path.resize(length);
  return path;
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
  probe += ".vornel-probe-" + std::to_string(GetCurrentProcessId());
  Handle file(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return file.Valid();
}

bool CreateDirectories(const std::string& path) {
  if (DirectoryExists(path)) return true;
  // Every parent in turn, from the root down; the ones that exist (and the
  // drive itself) refuse, which is harmless.
  for (std::size_t at = path.find_first_of("\\/"); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    if (at > 0) CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
  return DirectoryExists(path);
}

bool CopyFileOver(const std::string& source, const std::string& target) {
  return FileExists(source) && CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
}

bool ListDirectory(const std::string& folder, std::vector<DirEntry>& entries) {
  return ListDirectory(folder, [&](DirEntry& entry) { entries.push_back(std::move(entry)); });
}

bool ListDirectory(const std::string& folder, const std::function<void(DirEntry&)>& visit) {
  std::string pattern = folder.empty() ? std::string(".") : folder;
  if (!EndsWithDelimiter(pattern)) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found{};
  Search search(pattern, found);
  if (!search.Valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    DirEntry item;
    item.name = found.cFileName;
    item.shortName = found.cAlternateFileName;
    item.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.isHidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    item.isSystem = (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    item.listedIdentity = LastWriteTicks(found.ftLastWriteTime);
    visit(item);
  } while (search.Next(found));
  return true;
}

bool LongPathName(const std::string& path, std::string& longPath, SystemErrorInfo& error) {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length =
        GetLongPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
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
    buffer.assign(length, '\0');
  }
  longPath = buffer;
  return true;
}

bool FirstMatchingEntryName(const std::string& path, std::string& name) {
  WIN32_FIND_DATAA found{};
  Search search(path, found);
  if (!search.Valid()) return false;
  name = found.cFileName;
  return true;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  if (path.empty()) return false;
  // No access asked for: the file's information only, also of a file that
  // another program holds open; backup semantics open a folder too.
  Handle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.get(), &info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.changed = static_cast<std::int64_t>(LastWriteTicks(info.ftLastWriteTime));
  return true;
}

std::uint64_t ListedPart(const FileIdentity& identity) { return static_cast<std::uint64_t>(identity.changed); }

}  // namespace vornel
