#pragma once
// Helpers shared by the test binaries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"

namespace vornel::test {

// A fresh folder under the system's temporary folder, removed with its content
// when the object goes out of scope. path() has no trailing separator.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + kPathSeparator + name; }

 private:
  std::string path_;
};

// Folder where the build puts every program (Vornel, vornel-watch, engines).
std::string BuildBinDir();
// Root of the source tree (fixtures live under tests/).
std::string SourceDir();

// Copies the named programs from the build folder into folder, so that the
// copy's program folder (where it writes "Flag.txt" and "ops.txt") belongs to
// one test alone. Returns folder with a trailing separator.
std::string InstallPrograms(const std::string& folder, const std::vector<std::string>& programs);

// The log line of a first start where FineReader is not at its place (never
// on Linux, not in the tests' Wine prefix): the program's own engine in
// programFolder (given with its trailing separator), and why.
std::string OwnEngineFirstStartLine(const std::string& programFolder);

// Whole-file helpers that bypass the code under test.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);
// Whether the system has the locale (Linux), for a child started under it.
bool LocaleInstalled(const std::string& locale);

// How long RunProgram lets a program run by default: far beyond what any of
// them needs, so that only a hung program reaches it.
inline constexpr int kProgramLimitSeconds = 120;

// Runs argv (no shell), waits, returns the exit code (-1 when it could not
// start or was killed). env entries "NAME=value" are added; "NAME" alone
// removes a variable. cwd empty keeps the current directory. output, when
// given, gets standard output and error; otherwise they go to ours. A
// program that outlives limitSeconds is killed and fails the test with its
// command line, so that a hung program cannot hang the suite.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& cwd = {}, std::string* output = nullptr,
               int limitSeconds = kProgramLimitSeconds);

// Sets (or, with nullopt, removes) an environment variable of this process;
// children started afterwards see the change.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

// Sets (or, with nullopt, removes) an environment variable until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes folder the current directory until destroyed ("Flag.txt" and the
// association files are named relative to it).
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& folder);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

// Another process that holds a lock on a file for a while, as a watcher or
// a relay on the other side of the hand-off would. The constructor returns
// once the lock is held (Locked() says whether it could be taken); the
// destructor waits for the process to end.
class LockHeldByAnotherProcess {
 public:
  LockHeldByAnotherProcess(const std::string& path, bool exclusive, unsigned holdMs);
  ~LockHeldByAnotherProcess();
  LockHeldByAnotherProcess(const LockHeldByAnotherProcess&) = delete;
  LockHeldByAnotherProcess& operator=(const LockHeldByAnotherProcess&) = delete;
  bool Locked() const { return locked_; }

 private:
#ifdef _WIN32
  void* process_ = nullptr;  // the holder's process handle
#else
  int pid_ = -1;
#endif
  bool locked_ = false;
};

// Lowers the size limit for files this process writes until destroyed: a
// write past it fails with EFBIG, as it would on a full disk, instead of
// ending the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  std::uint64_t oldLimit_ = 0;
  void (*oldHandler_)(int) = nullptr;
};

// A clock that only moves when asked: Sleep advances it, beeps are counted.
class FakeClock : public Clock {
 public:
  std::uint32_t TickCount() override { return now; }
  void Sleep(unsigned ms) override {
    now += ms;
    sleeps.push_back(ms);
  }
  void Beep() override { ++beeps; }

  std::uint32_t now = 1000;
  std::vector<unsigned> sleeps;
  int beeps = 0;
};

// Installs a FakeClock for the lifetime of the object.
class ScopedFakeClock {
 public:
  ScopedFakeClock() { SetClock(&clock); }
  ~ScopedFakeClock() { SetClock(nullptr); }
  FakeClock clock;
};

}  // namespace vornel::test
