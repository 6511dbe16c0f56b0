/*
 * Watches one folder with inotify. The constructor opens a nonblocking queue, adds a watch for
 * entry and folder events, and records the folder's device and inode. Wait polls the queue, and
 * TakeNews drains every pending event into entry notices or into the lost and folderGone flags.
 * Once the folder is gone, the System is dropped and the watch stays inactive.
 */
#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptor_posix.h"
#include "platform/system_names_posix.h"

namespace vornel {
namespace {

// Created or written: a writer is at work. Closed after writing or moved in:
// the writer is done. Removed or moved away: gone. The rest is about the
// folder itself.
constexpr std::uint32_t kEntryEvents =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// Any of these events, and also IN_IGNORED or IN_UNMOUNT, means the watch has lost its folder.
constexpr std::uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF;

// Device and inode together name one folder, so a folder replaced at the same path has a different
// pair.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

bool IdentityOf(const std::string& folder, Identity& identity) {
  struct stat info {};
  if (stat(SystemName(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

// A name created as a link to an existing file (or as a symbolic link) has
// no writer whose close would be reported.
bool CreatedByWriter(const std::string& path) {
  struct stat info {};
  // An entry that cannot be looked at, for example one already removed, is treated as made by a
  // writer.
  if (lstat(SystemName(path).c_str(), &info) != 0) return true;
  // lstat does not follow links, so a symbolic link fails S_ISREG, and a hard link to an existing
  // file has a link count above one.
  return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

}  // namespace

struct SystemFolderWatch::System {
  explicit System(int fd) : queue(fd) {}
  Descriptor queue;
  int watch = -1;
  Identity identity;
};

SystemFolderWatch::SystemFolderWatch(const std::string& folder) : folder_(folder) {
  Identity identity;
  if (!IdentityOf(folder, identity)) return;
  auto system = std::make_unique<System>(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (system->queue.get() < 0) return;
  system->identity = identity;
  system->watch = inotify_add_watch(system->queue.get(), SystemName(folder).c_str(),
                                    kEntryEvents | kFolderEvents | IN_ONLYDIR);
  if (system->watch < 0) return;
  // The folder may have been replaced between the two looks.
  Identity watched;
  if (!IdentityOf(folder, watched) || !(watched == system->identity)) return;
  system_ = std::move(system);
}

SystemFolderWatch::~SystemFolderWatch() = default;

bool SystemFolderWatch::Active() const { return system_ != nullptr; }

bool SystemFolderWatch::StillWatchesItsPath() const {
  Identity now;
  return system_ && IdentityOf(folder_, now) && now == system_->identity;
}

bool SystemFolderWatch::ReportsWriterClose() const { return true; }

bool SystemFolderWatch::Wait(unsigned milliseconds) {
  if (!system_) {
    // An inactive watch still sleeps the full time, so a loop that calls Wait does not spin.
    if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000u);
    return false;
  }
  pollfd ready{system_->queue.get(), POLLIN, 0};
  int result;
  do {
    result = poll(&ready, 1, static_cast<int>(milliseconds));
  } while (result < 0 && errno == EINTR);
  return result > 0;
}

FolderNews SystemFolderWatch::TakeNews() {
  if (!system_) return {};
  FolderNews news;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = read(system_->queue.get(), buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Each record is the fixed header followed by len bytes of zero-padded name, and the next
      // record starts right after it.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) news.lost = true;
      if (event->mask & (kFolderEvents | IN_IGNORED | IN_UNMOUNT)) news.folderGone = true;
      // Events without a name, such as the folder-level ones, add no entry notice.
      if (event->len == 0 || !(event->mask & kEntryEvents)) continue;
      const std::string name = ProgramName(event->name);
      if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
        news.entries.push_back({name, EntryChange::kGone});
      } else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
        news.entries.push_back({name, EntryChange::kWhole});
      } else if (!(event->mask & IN_CREATE) || CreatedByWriter(folder_ + "/" + name)) {
        news.entries.push_back({name, EntryChange::kWriting});
      } else {
        news.entries.push_back({name, EntryChange::kAppeared});
      }
    }
  }
  // Dropping the System closes the queue, so Active turns false and later calls return empty news.
  if (news.folderGone) system_.reset();
  return news;
}

}  // namespace vornel
