#pragma once
// The loop's watch over the hot folder: whether a pass must list the folder,
// which images are whole (their writer is done), and the log lines for a hot
// folder that is missing or comes back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file_time.h"
#include "platform/folder_watch.h"
#include "pipeline/front_end.h"
#include "platform/fs.h"

namespace vornel {

// Makes the watch over a folder: the system's, or a test's fake.
using FolderWatchFactory = std::function<std::unique_ptr<FolderWatch>(const std::string& folder)>;

// Watches with the system's notices.
std::unique_ptr<FolderWatch> WatchWithSystemNotices(const std::string& folder);

class HotFolderWatch {
 public:
  explicit HotFolderWatch(FolderWatchFactory makeWatch = WatchWithSystemNotices)
      : makeWatch_(std::move(makeWatch)) {}

  // Takes the news of the folder, watching it anew when the folder in the
  // settings changed, when it appeared, or when it was replaced or removed,
  // and logs when the folder is missing or comes back. folder is the hot
  // folder as typed. Returns true when a pass
  // must list the folder: an image changed, news was lost, the folder cannot
  // be watched, or the rescan interval has passed and the folder's own change
  // time moved since the last listing (or the rare full rescan is due).
  bool Refresh(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now);
  // The folder was listed now; images are those not handled yet.
  void Listed(std::vector<std::string> images, std::uint32_t now);
  // True when news told of a write or an arrival under this image name
  // since the last listing: a file there may be another one than the file
  // that a listing's look at it cannot tell apart (written anew in place).
  bool HasNewsOf(const std::string& name) const { return newsOf_.count(name) != 0; }
  // The images of the last listing not taken yet, in the listing's order.
  const std::vector<std::string>& Waiting() const { return waiting_; }
  void KeepWaiting(std::vector<std::string> images) { waiting_ = std::move(images); }
  // Hands the waiting images over without a copy (a first pass may hold a
  // million); KeepWaiting gives back those still waiting.
  std::vector<std::string> TakeWaiting() { return std::exchange(waiting_, {}); }
  // Applies the news that has come, without waiting for more.
  void ApplyNews();
  // Whether the image is whole now: its writer closed it or moved it in, or,
  // when no writer is known, it has kept its size and time for settleMs.
  bool IsWhole(const std::string& imagePath, unsigned settleMs, std::uint32_t now);
  // The image was handled: its state is no longer needed.
  void Forget(const std::string& imagePath);
  // Sleeps up to milliseconds; wakes early on news of the folder.
  void Pause(unsigned milliseconds);
  // True when news of an image was taken since the last Refresh: an image
  // that arrived while another was handled is news already taken, and no
  // notice will wake a pause for it.
  bool ImageNewsSinceRefresh() const;

 private:
  enum class Kind { kUnknown, kWriting, kWhole };
  struct ImageState {
    Kind kind = Kind::kUnknown;
    bool stamped = false;
    FileStamp stamp;
    std::uint32_t stampedAt = 0;
  };
  enum class Presence { kUnknown, kPresent, kMissing };

  void WatchAnew(FrontEnd& frontEnd);
  bool MustList(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now);
  bool FolderMayHaveChanged(std::uint32_t now) const;
  void ReportPresence(FrontEnd& frontEnd, bool present);

  FolderWatchFactory makeWatch_;
  std::string folder_;
  std::unique_ptr<FolderWatch> watch_;
  // Image name -> what is known of its writer.
  std::unordered_map<std::string, ImageState> states_;
  std::vector<std::string> waiting_;
  std::unordered_set<std::string> newsOf_;
  // The folder as it was at the last listing, and whether a listing has
  // seen it so a rescan interval after it first did: only then is a change
  // made in the same tick of its clock as that listing sure to be seen.
  FileIdentity listedFolder_;
  std::uint32_t listedFolderSince_ = 0;
  bool folderSettled_ = false;
  FileIdentity folderAtRefresh_;
  bool folderKnownAtRefresh_ = false;
  std::uint32_t fullListedAt_ = 0;
  bool imageNews_ = false;
  bool listed_ = false;
  std::uint32_t listedAt_ = 0;
  Presence presence_ = Presence::kUnknown;
};

}  // namespace vornel
