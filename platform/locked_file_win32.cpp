#include "platform/locked_file.h"

#include "platform/handle_win32.h"

#include <windows.h>

#include "platform/wide_win32.h"

namespace vornel {

// The share modes do the locking: a reader lets others read but not write,
// a writer lets nobody in. A conflicting open fails at once with a sharing
// violation.

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && ReadAll(file.get(), bytes);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  // Created or emptied in the same call that takes the file alone, so no
  // reader sees it half-written.
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && WriteAll(file.get(), bytes) && file.Close();
}

bool DeleteFileOnce(const std::string& path) {
  // The system refuses a read-only file and a file that is open elsewhere.
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  return DeleteFileW(WidePath(path).c_str()) != 0;
}

FileLock::FileLock(const std::string& path, bool exclusive) {
  Handle file(CreateFileW(WidePath(path).c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                          exclusive ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Valid()) handle_ = file.release();
}

bool FileLock::Locked() const { return handle_ != nullptr; }

FileLock::~FileLock() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace vornel
