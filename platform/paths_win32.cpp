/*
 * Answers the same questions with Windows file handles. A path is opened with backup semantics, so
 * folders open too, and the handle's final name or file information gives the answer. Strings are
 * UTF-8 outside and UTF-16 toward the API through Wide, WidePath and Utf8. Folder comparison
 * ignores letter case. The link functions make nothing here, and RemoveLink only reports whether
 * the path is absent.
 */
#include "platform/paths.h"

#include <windows.h>

#include "platform/wide_win32.h"

#include "platform/handle_win32.h"

namespace vornel {
namespace {

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> CanonicalPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // Opened (links followed) and asked for its final name: long names, the
  // letter case on disk, and the target of every link on the way.
  Handle file(CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return std::nullopt;
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    // A result that fits is shorter than the buffer. A buffer that is too small gets back the size
    // needed, terminator included, so the loop grows to that size and asks again.
    const DWORD length = GetFinalPathNameByHandleW(file.get(), wide.data(),
                                                   static_cast<DWORD>(wide.size()), 0);
    if (length == 0) return std::nullopt;
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    wide.resize(length + 1);
  }
  // For example "\\?\UNC\srv\sh\f" loses its first 8 characters and becomes "\\srv\sh\f", while
  // "\\?\C:\x" becomes "C:\x".
  std::string name = Utf8(wide);
  // "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share.
  if (name.rfind("\\\\?\\UNC\\", 0) == 0) name = "\\\\" + name.substr(8);
  else if (name.rfind("\\\\?\\", 0) == 0) name = name.substr(4);
  return WithoutTrailingSeparators(name);
}

bool IsRegularFile(const std::string& path) {
  Handle file(CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  // FILE_TYPE_DISK rules out pipes, consoles and character devices, and the directory attribute
  // rules out folders.
  return file.Valid() && GetFileType(file.get()) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file.get(), &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  const std::string prefix =
      !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
  if (path.size() <= prefix.size()) return false;
  const std::wstring start = Wide(path.substr(0, prefix.size()));
  const std::wstring folderPart = Wide(prefix);
  // Only the leading part of path, as long as the prefix, is compared in UTF-16 with the invariant
  // locale, ignoring case.
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, start.data(),
                        static_cast<int>(start.size()), folderPart.data(),
                        static_cast<int>(folderPart.size())) == CSTR_EQUAL;
}

bool IsAbsolutePath(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool share = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                     (path[1] == '\\' || path[1] == '/');
  return drive || share;
}

std::string AccountTemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // A result above the buffer size is the size the call needed, so the path did not fit and the
  // system folder is used instead.
  if (length == 0 || length > MAX_PATH) return SystemTemporaryFolder();
  return WithoutTrailingSeparators(Utf8(std::wstring(folder, length)));
}

std::string SystemTemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH + 1);
  // Fallback used when the Windows folder cannot be read or does not fit.
  if (length == 0 || length > MAX_PATH) return "C:\\Windows\\Temp";
  return WithoutTrailingSeparators(Utf8(std::wstring(folder, length))) + "\\Temp";
}

// Links stand in for FTYPE on Linux only; the Windows build has cmd.exe's
// own FTYPE and makes none.
bool ReplaceLink(const std::string&, const std::string&) { return false; }
std::optional<std::string> LinkTarget(const std::string&) { return std::nullopt; }
// Reports success only when nothing stands at path, since no link is ever made here.
bool RemoveLink(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES; }

}  // namespace vornel
