#include "pipeline/hot_folder_watch.h"

#include <algorithm>

#include "files/find_files.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace vornel {
namespace {

// A full listing at least this often, also when the watch reports nothing:
// a folder on a network file system may send no notices.
constexpr std::uint32_t kRescanMs = 5000;
// A listing also when the folder's own change time stayed: a file system
// whose folders keep no such time for every change still has its images
// found, late.
constexpr std::uint32_t kFullRescanMs = 5 * 60 * 1000;

// A fingerprint of a file's size and time, never 0: two looks a while apart
// that give the same one say that nobody wrote to the file in between (a
// write that gave another size and time and the same fingerprint is one in
// 2^64).
std::uint64_t Fingerprint(const FileStamp& stamp) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (const std::int64_t part : {stamp.size, stamp.modifiedSeconds, stamp.modifiedNanoseconds}) {
    std::uint64_t mixed = hash ^ static_cast<std::uint64_t>(part);
    // splitmix64's finaliser: every bit of the part moves every bit.
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    hash = (mixed ^ (mixed >> 31)) + 0x9E3779B97F4A7C15ull;
  }
  return hash == 0 ? 1 : hash;
}

}  // namespace

std::unique_ptr<FolderWatch> WatchWithSystemNotices(const std::string& folder) {
  return std::make_unique<SystemFolderWatch>(folder);
}

HotFolderWatch::Look HotFolderWatch::Refresh(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now) {
  const Look look = MustLook(frontEnd, folder, now);
  // Taken before the listing, so that a change after it shows next time.
  if (look == Look::kFolder) folderKnownAtRefresh_ = IdentityOf(folder_ + kPathSeparator, folderAtRefresh_);
  return look;
}

HotFolderWatch::Look HotFolderWatch::MustLook(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now) {
  if (folder != folder_ || !watch_) {
    // Another folder in the settings, or the first pass: nothing is known.
    folder_ = folder;
    presence_ = Presence::kUnknown;
    ForgetStates();
    waiting_ = ImageList();
    waitingStates_.clear();
    listedFolder_ = {};
    folderSettled_ = false;
    WatchAnew(frontEnd);
    return Look::kFolder;
  }
  if (watch_->Active()) ApplyNews();
  const bool rescanDue = !listed_ || now - listedAt_ >= kRescanMs;
  if (watch_->Active() && rescanDue && !watch_->StillWatchesItsPath()) {
    // A folder above it was renamed or replaced: no notice tells of that.
    watch_.reset();
    ForgetStates();
  }
  if (!watch_ || !watch_->Active()) {
    // Gone, replaced, or never watched (missing, or a system without
    // notices): looked for anew at every pass, and listed every pass.
    WatchAnew(frontEnd);
    return Look::kFolder;
  }
  const bool listNow = listingDue_ || (rescanDue && FolderMayHaveChanged(now));
  const bool imageNews = std::exchange(imageNews_, false);
  if (listNow) return Look::kFolder;
  // Looked at and found as it was: the next look is a rescan interval on.
  if (rescanDue) listedAt_ = now;
  return imageNews ? Look::kNamedImages : Look::kNothing;
}

bool HotFolderWatch::FolderMayHaveChanged(std::uint32_t now) const {
  FileIdentity current;
  if (!IdentityOf(folder_ + kPathSeparator, current)) return true;
  return !(current == listedFolder_) || !folderSettled_ || now - fullListedAt_ >= kFullRescanMs;
}

void HotFolderWatch::WatchAnew(FrontEnd& frontEnd) {
  const bool wasActive = watch_ && watch_->Active();
  watch_ = makeWatch_(folder_ + kPathSeparator);
  // What a lost watch said about writers no longer holds for the new one.
  if (wasActive || watch_->Active()) ForgetStates();
  imageNews_ = false;
  listingDue_ = false;
  ReportPresence(frontEnd, watch_->Active() || DirectoryExists(folder_ + kPathSeparator));
}

void HotFolderWatch::ReportPresence(FrontEnd& frontEnd, bool present) {
  const Presence now = present ? Presence::kPresent : Presence::kMissing;
  if (now == presence_) return;
  if (now == Presence::kMissing) {
    frontEnd.AddLog("Ошибка , нет папки " + folder_);
  } else if (presence_ == Presence::kMissing) {
    frontEnd.AddLog("появилась папка " + folder_);
  }
  presence_ = now;
}

void HotFolderWatch::Listed(ImageList images, std::uint32_t now) {
  // What was known of the images listed before stays with them.
  std::vector<ImageState> states(images.Size());
  if (!waiting_.Empty()) {
    for (std::size_t at = 0; at < images.Size(); ++at) {
      const std::size_t found = waiting_.Find(images.Name(at));
      if (found != ImageList::npos) states[at] = waitingStates_[found];
    }
  }
  waiting_ = std::move(images);
  waitingStates_ = std::move(states);
  listed_ = true;
  listedAt_ = now;
  fullListedAt_ = now;
  listingDue_ = false;
  newsOf_.clear();
  // A listing that finds the folder as a listing a rescan interval before
  // found it has seen every change made in that clock tick of the folder's.
  if (!folderKnownAtRefresh_ || !(folderAtRefresh_ == listedFolder_)) {
    listedFolder_ = folderAtRefresh_;
    listedFolderSince_ = now;
    folderSettled_ = false;
  } else if (now - listedFolderSince_ >= kRescanMs) {
    folderSettled_ = true;
  }
  if (!folderKnownAtRefresh_) listedFolder_ = {};
}

std::vector<std::string> HotFolderWatch::NamesWithNews() const {
  return std::vector<std::string>(newsOf_.begin(), newsOf_.end());
}

void HotFolderWatch::LookedAt(const ImageList& images) {
  newsOf_.clear();
  for (std::size_t at = 0; at < images.Size(); ++at) {
    const std::size_t added = waiting_.Add(images.Name(at));
    if (added != ImageList::npos) {
      waitingStates_.insert(waitingStates_.begin() + static_cast<std::ptrdiff_t>(added), ImageState{});
    }
  }
}

void HotFolderWatch::KeepWaiting(const ImageList& still) {
  // still holds waiting images, in the same order: one walk keeps them.
  std::size_t next = 0;
  std::size_t kept = 0;
  waiting_.Retain([&](std::size_t at) {
    if (next >= still.Size() || still.Name(next) != waiting_.Name(at)) return false;
    ++next;
    waitingStates_[kept++] = waitingStates_[at];
    return true;
  });
  waitingStates_.resize(kept);
  if (kept == 0) std::vector<ImageState>().swap(waitingStates_);
  // An image that was not waiting (or not where the walk looked) waits now.
  for (; next < still.Size(); ++next) {
    const std::size_t added = waiting_.Add(still.Name(next));
    if (added != ImageList::npos) {
      waitingStates_.insert(waitingStates_.begin() + static_cast<std::ptrdiff_t>(added), ImageState{});
    }
  }
}

void HotFolderWatch::ApplyNews() {
  if (!watch_ || !watch_->Active()) return;
  const FolderNews news = watch_->TakeNews();
  if (news.lost) {
    // A writer may have finished (or begun) unnoticed.
    ForgetStates();
    imageNews_ = true;
    listingDue_ = true;
  }
  if (news.folderGone) {
    imageNews_ = true;
    listingDue_ = true;
  }
  for (const EntryNotice& entry : news.entries) {
    if (!IsImageName(entry.name)) continue;
    imageNews_ = true;
    if (entry.change != EntryChange::kGone) newsOf_.insert(entry.name);
    // What a listed image's settling found no longer holds.
    ForgetState(entry.name);
    switch (entry.change) {
      case EntryChange::kWriting:
        states_[entry.name] = ImageState{0, 0, Kind::kWriting};
        break;
      case EntryChange::kWhole:
        states_[entry.name] = ImageState{0, 0, Kind::kWhole};
        break;
      case EntryChange::kGone:
        break;
      case EntryChange::kAppeared:
        states_[entry.name] = ImageState{0, 0, Kind::kUnknown};
        break;
    }
  }
}

HotFolderWatch::ImageState& HotFolderWatch::StateOf(const std::string& name) {
  if (const auto found = states_.find(name); found != states_.end()) return found->second;
  if (const std::size_t at = waiting_.Find(name); at != ImageList::npos) return waitingStates_[at];
  return states_[name];
}

void HotFolderWatch::ForgetState(const std::string& name) {
  states_.erase(name);
  if (const std::size_t at = waiting_.Find(name); at != ImageList::npos) waitingStates_[at] = {};
}

void HotFolderWatch::ForgetStates() {
  states_.clear();
  std::fill(waitingStates_.begin(), waitingStates_.end(), ImageState{});
}

bool HotFolderWatch::IsWhole(const std::string& imagePath, unsigned settleMs, std::uint32_t now) {
  ImageState& state = StateOf(NamePart(imagePath));
  if (state.kind == Kind::kWhole) return true;
  // Written to since the watch began: its writer's close will be reported.
  const bool closeComes = watch_ && watch_->Active() && watch_->ReportsWriterClose();
  if (state.kind == Kind::kWriting && closeComes) return false;

  // No writer known: whole once its size and time have stayed the same for
  // the settle time. Looked at when it begins and when it ends: any write
  // in between moves the time on.
  const bool stamped = state.stamp != 0;
  if (stamped && now - state.stampedAt < settleMs) return false;
  FileStamp fileStamp;
  if (!StampOfFile(imagePath, fileStamp)) return false;
  const std::uint64_t stamp = Fingerprint(fileStamp);
  if (!stamped || stamp != state.stamp) {
    state.stamp = stamp;
    state.stampedAt = now;
    if (settleMs > 0) return false;
  } else if (now - state.stampedAt < settleMs) {
    return false;
  }
  state.kind = Kind::kWhole;
  return true;
}

void HotFolderWatch::Forget(const std::string& imagePath) { ForgetState(NamePart(imagePath)); }

bool HotFolderWatch::ImageNewsSinceRefresh() const { return watch_ && watch_->Active() && imageNews_; }

void HotFolderWatch::Pause(unsigned milliseconds) {
  if (watch_ && watch_->Active()) {
    SleepMsOrWake(milliseconds, *watch_);
  } else {
    SleepMs(milliseconds);
  }
}

}  // namespace vornel
