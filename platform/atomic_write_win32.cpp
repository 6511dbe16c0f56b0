#include "platform/atomic_write.h"

#include "platform/handle_win32.h"

#include <windows.h>

#include "platform/wide_win32.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vornel {
namespace {

// The temporary names: prefix, writer's process id, "-", number, suffix.
constexpr char kTemporaryPrefix[] = ".~vn";
constexpr char kTemporarySuffix[] = ".tmp";

// Numbers the temporary names of this process.
std::atomic<unsigned> nameCounter{0};

// The folder part of path with its trailing separator; empty for a bare name.
std::string FolderWithSeparator(const std::string& path) {
  const auto slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name of a few bytes beside the file, whatever the length of its own
// name, so that it fits wherever that name fits.
std::string TemporaryName(const std::string& path) {
  return FolderWithSeparator(path) + kTemporaryPrefix + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++nameCounter) + kTemporarySuffix;
}

// The writer's process id in a temporary name of ours, or 0.
DWORD WriterOfTemporaryName(const std::string& name) {
  const std::string prefix = kTemporaryPrefix;
  const std::string suffix = kTemporarySuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 9 ||
      middle.find_first_not_of("0123456789-") != std::string::npos ||
      middle.find('-', dash + 1) != std::string::npos)
    return 0;
  return static_cast<DWORD>(std::stoul(middle.substr(0, dash)));
}

std::uint64_t AsNumber(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// True when the process that wrote a file last modified at modified can no
// longer be running: no process has its id, it has ended, or the one that
// has the id now was created after the write (the id was given again).
bool WriterIsGone(DWORD pid, const FILETIME& modified) {
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.Valid()) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD exitCode = 0;
  if (GetExitCodeProcess(process.get(), &exitCode) && exitCode != STILL_ACTIVE) return true;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return false;
  return AsNumber(created) > AsNumber(modified);
}

SystemErrorInfo LastError() {
  const DWORD code = GetLastError();
  return {static_cast<int>(code), SystemErrorText(code)};
}

// Removes the temporary file unless it was moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(WidePath(path_).c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           SystemErrorInfo& error, LinkAtPath links) {
  const DWORD existing = GetFileAttributesW(WidePath(path).c_str());
  const bool replacing = existing != INVALID_FILE_ATTRIBUTES;
  // A link (reparse point) is never written through. Following one to
  // replace its target is not done here yet: it is refused as well.
  static_cast<void>(links);
  if (replacing && (existing & FILE_ATTRIBUTE_REPARSE_POINT)) {
    error = {ERROR_CANT_ACCESS_FILE, SystemErrorText(ERROR_CANT_ACCESS_FILE)};
    return false;
  }
  // A folder or a read-only file is not replaced (the system's move refuses
  // a read-only target; not every implementation does, so it is asked here).
  if (replacing && (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    error = {ERROR_ACCESS_DENIED, SystemErrorText(ERROR_ACCESS_DENIED)};
    return false;
  }
  // The new file carries the replaced file's hidden and system attributes.
  const DWORD attributes =
      replacing && (existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
          ? existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE)
          : FILE_ATTRIBUTE_NORMAL;

  std::string temporary;
  Handle file;
  for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
    temporary = TemporaryName(path);
    file.Reset(CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes,
                           nullptr));
    if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file.Valid()) {
    error = LastError();
    return false;
  }
  TemporaryFile cleanup(temporary);
  if (!WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get()) || !file.Close()) {
    error = LastError();
    return false;
  }
  if (!MoveFileExW(WidePath(temporary).c_str(), WidePath(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = LastError();
    return false;
  }
  cleanup.Keep();
  return true;
}

void RemoveLeftoverTemporaryFiles(const std::string& folder) {
  const std::string prefix =
      folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(
      WidePath(prefix + kTemporaryPrefix + "*" + kTemporarySuffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8(found.cFileName);
    const DWORD writer = WriterOfTemporaryName(name);
    if (writer == 0) continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (AsNumber(found.ftLastWriteTime) >= AsNumber(now)) continue;
    if (WriterIsGone(writer, found.ftLastWriteTime)) DeleteFileW(WidePath(prefix + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace vornel
