#include "platform/run_lock.h"

#include <windows.h>

#include "platform/wide_win32.h"

#include <cstdlib>
#include <string>

#include "platform/handle_win32.h"

namespace vornel {
namespace {

// The locked byte lies far past anything written, so that others may still
// read the process id at the start of the file while the lock is held.
constexpr DWORD kLockOffsetHigh = 0x40000000;

bool LockRange(HANDLE file) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

int PidWrittenIn(HANDLE file) {
  char text[32] = {};
  DWORD got = 0;
  OVERLAPPED at{};
  if (!ReadFile(file, text, sizeof text - 1, &got, &at) || got == 0) return 0;
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 && pid < 1L << 30 ? static_cast<int>(pid) : 0;
}

}  // namespace

bool RunLockHeld(const std::string& path) {
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) return false;
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(file.get(), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  UnlockFileEx(file.get(), 0, 1, 0, &at);
  return false;
}

RunLock::~RunLock() {
  // Closing the handle drops the range lock; the system does the same for a
  // process that ends without closing it.
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool RunLock::Held() const { return handle_ != nullptr; }

RunLock::Result RunLock::Take(const std::string& path, int& holderPid, std::string& error) {
  holderPid = 0;
  error.clear();
  if (handle_) return Result::Taken;
  // Shared open, so that every copy can reach the lock and read the id; the
  // range lock is what excludes. Never through a link: the id is written in.
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr));
  if (!file.Valid()) {
    error = SystemErrorText(GetLastError());
    return Result::Failed;
  }
  if (!LockRange(file.get())) {
    const DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
      error = SystemErrorText(code);
      return Result::Failed;
    }
    holderPid = PidWrittenIn(file.get());
    return Result::HeldElsewhere;
  }
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
  if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !SetEndOfFile(file.get()) || !WriteAll(file.get(), pid)) {
    error = SystemErrorText(GetLastError());
    return Result::Failed;
  }
  handle_ = file.release();
  return Result::Taken;
}

}  // namespace vornel
