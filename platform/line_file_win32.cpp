#include "platform/line_file.h"

#include <windows.h>

#include "platform/handle_win32.h"
#include "platform/wide_win32.h"

namespace vornel {

// The share modes do the locking: each side opens the file for itself alone,
// so an open that meets the other side's fails at once with a sharing
// violation.

bool AppendToLineFile(const std::string& path, const std::string& bytes) {
  Handle file(CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.Valid() && WriteAll(file.get(), bytes) && file.Close();
}

TakeResult TakeLineFile(const std::string& path, std::string& bytes) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TakeResult::Missing
                                                                          : TakeResult::Failed;
  }
  // A read-only file is not removed elsewhere either (DeleteFileOnce).
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return TakeResult::Failed;
  // Removed when this handle closes: nobody can open the file in between.
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.Valid()) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? TakeResult::Missing : TakeResult::Failed;
  }
  std::string content;
  if (!ReadAll(file.get(), content) || !file.Close()) return TakeResult::Failed;
  bytes = std::move(content);
  return TakeResult::Taken;
}

}  // namespace vornel
