#pragma once
// The loop's watch over the hot folder: whether a pass must list the folder
// or look at a few images, the images waiting for a pass, which of them are
// whole (their writer is done), and the log lines for a hot folder that is
// missing or comes back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "files/image_list.h"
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
  // What a pass must look at in the folder.
  enum class Look {
    kNothing,      // nothing a pass must see changed
    kNamedImages,  // only images the news named changed: NamesWithNews
    kFolder,       // anything may have changed: the folder is listed
  };

  explicit HotFolderWatch(FolderWatchFactory makeWatch = WatchWithSystemNotices)
      : makeWatch_(std::move(makeWatch)) {}

  // Takes the news of the folder, watching it anew when the folder in the
  // settings changed, when it appeared, or when it was replaced or removed,
  // and logs when the folder is missing or comes back. folder is the hot
  // folder as typed. The folder must be listed when news was lost, the
  // folder cannot be watched, or the rescan interval has passed and the
  // folder's own change time moved since the last listing (or the rare full
  // rescan is due); otherwise news of images asks a look at those images
  // alone, which costs the same in a folder of a million.
  Look Refresh(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now);
  // The folder was listed now; images are those not handled yet. What is
  // known of an image listed before stays with it.
  void Listed(ImageList images, std::uint32_t now);
  // The image names news told of (written, arrived) since the folder was
  // last listed or looked at.
  std::vector<std::string> NamesWithNews() const;
  // The images NamesWithNews named were looked at now; images are those of
  // them not handled yet, which join the waiting images.
  void LookedAt(const ImageList& images);
  // True when news told of a write or an arrival under this image name
  // since the last listing: a file there may be another one than the file
  // that a listing's look at it cannot tell apart (written anew in place).
  bool HasNewsOf(const std::string& name) const { return newsOf_.count(name) != 0; }
  // The images not taken yet, in the order a pass takes them. The list stays
  // as it is until KeepWaiting or the next listing or look: a pass reads it
  // in place (a first pass may hold a million).
  const ImageList& Waiting() const { return waiting_; }
  // The pass is over: of the waiting images, those of still wait on.
  void KeepWaiting(const ImageList& still);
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
  enum class Kind : std::uint8_t { kUnknown, kWriting, kWhole };
  // What is known of an image's writer, and the look that its settling is
  // measured from: a fingerprint of its size and time (0: not looked at
  // yet), kept small for a million images found without news.
  struct ImageState {
    std::uint64_t stamp = 0;
    std::uint32_t stampedAt = 0;
    Kind kind = Kind::kUnknown;
  };
  enum class Presence { kUnknown, kPresent, kMissing };

  void WatchAnew(FrontEnd& frontEnd);
  Look MustLook(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now);
  bool FolderMayHaveChanged(std::uint32_t now) const;
  void ReportPresence(FrontEnd& frontEnd, bool present);
  // The state of the image: of its news when it had any, else of its place
  // among the waiting images, else one kept for it alone.
  ImageState& StateOf(const std::string& name);
  // Forgets what is known of the image (or of every image).
  void ForgetState(const std::string& name);
  void ForgetStates();

  FolderWatchFactory makeWatch_;
  std::string folder_;
  std::unique_ptr<FolderWatch> watch_;
  // Image name -> what is known of its writer, for images that had news
  // and images judged without being listed.
  std::unordered_map<std::string, ImageState> states_;
  // The images waiting, and beside each (same position) its state.
  ImageList waiting_;
  std::vector<ImageState> waitingStates_;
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
  // News was lost, or the folder went: only a listing tells what it holds.
  bool listingDue_ = false;
  bool listed_ = false;
  std::uint32_t listedAt_ = 0;
  Presence presence_ = Presence::kUnknown;
};

}  // namespace vornel
