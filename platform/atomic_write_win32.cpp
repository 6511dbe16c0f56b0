#include "platform/atomic_write.h"

#include "platform/handle_win32.h"

#include <windows.h>

#include "platform/wide_win32.h"

#include <atomic>

namespace vornel {
namespace {

// Numbers the temporary names of this process.
std::atomic<unsigned> nameCounter{0};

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
    temporary = path + ".new-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++nameCounter);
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

}  // namespace vornel
