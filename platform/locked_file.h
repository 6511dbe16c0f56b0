#pragma once
// Whole-file reads, writes and deletions with the sharing rules that the
// hand-off between processes relies on. A reader shares the file with other
// readers; a writer holds the old file alone until the new one, written
// whole beside it, has taken its place. A conflicting open fails at once (no
// waiting): the retrying helpers in files/ ride over it.

#include <string>

namespace vornel {

// Reads the whole file under a shared lock. False on any failure.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Creates or replaces the file with bytes as ReplaceFileAtomically does (never
// through a link), holding the file it replaces under an exclusive lock until
// then. False on any failure, with errno set.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Deletes a file. Fails for a file without write permission (read-only) and
// for a file another process holds a lock on (in use).
bool DeleteFileOnce(const std::string& path);

// Holds a lock on a file for as long as it lives (for tests and tools that
// play "the other process"). exclusive=false takes a shared lock.
class FileLock {
 public:
  FileLock(const std::string& path, bool exclusive);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the open file with its share mode
#else
  int fd_ = -1;
#endif
};

}  // namespace vornel
