#pragma once
// Notices of change in one folder, so that a loop can sleep until something
// changes there instead of listing the folder again and again, and can tell
// a file that its writer has finished from one that is still being written.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vornel {

// What happened to one entry of the watched folder.
enum class EntryChange {
  kWriting,  // created or written to: a writer may still be at work
  kWhole,    // closed by a writer, or moved in whole
  kGone,     // removed or moved away
  // Appeared without a writer of its own (a link to another file): whether
  // it is whole is judged by its staying unchanged.
  kAppeared,
};

struct EntryNotice {
  std::string name;
  EntryChange change;
};

struct FolderNews {
  // The system dropped notices (its queue overflowed): only a listing tells
  // what the folder holds now, and an entry's writer may have finished
  // unnoticed.
  bool lost = false;
  // The folder itself was removed, renamed or unmounted: the watch sees
  // nothing more and the path must be watched anew.
  bool folderGone = false;
  // In the order they happened.
  std::vector<EntryNotice> entries;
  bool Empty() const { return !lost && !folderGone && entries.empty(); }
};

// A watch over one folder. The loop is given one through a factory, so that
// tests can tell it of writers and arrivals without a real folder's notices.
class FolderWatch : public WakeSource {
 public:
  // False when the folder did not exist or the system gives no notices.
  virtual bool Active() const = 0;
  // True while the path still names the watched folder; false once the
  // folder (or a folder above it) has been replaced or removed.
  virtual bool StillWatchesItsPath() const = 0;
  // Blocks up to milliseconds until news has come (returns at once when it
  // is already there); true when there is news. An inactive watch only sleeps.
  bool Wait(unsigned milliseconds) override = 0;
  // Takes the news that has come since the last call.
  virtual FolderNews TakeNews() = 0;
  // Whether a writer's close is reported (kWhole after kWriting for a file
  // written in place). Where it is not, a file written in place is known
  // whole only by staying unchanged for a while.
  virtual bool ReportsWriterClose() const = 0;
};

// The system's notices of change in a folder.
class SystemFolderWatch final : public FolderWatch {
 public:
  // Starts watching the folder. A folder that does not exist, or a system
  // that gives no notices, leaves the watch inactive: Active() says so.
  explicit SystemFolderWatch(const std::string& folder);
  ~SystemFolderWatch() override;
  SystemFolderWatch(const SystemFolderWatch&) = delete;
  SystemFolderWatch& operator=(const SystemFolderWatch&) = delete;

  bool Active() const override;
  bool StillWatchesItsPath() const override;
  bool Wait(unsigned milliseconds) override;
  FolderNews TakeNews() override;
  bool ReportsWriterClose() const override;

 private:
  struct System;
  std::string folder_;
  std::unique_ptr<System> system_;
};

}  // namespace vornel
