#include "pipeline/hot_folder_watch.h"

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

}  // namespace

std::unique_ptr<FolderWatch> WatchWithSystemNotices(const std::string& folder) {
  return std::make_unique<SystemFolderWatch>(folder);
}

bool HotFolderWatch::Refresh(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now) {
  if (!MustList(frontEnd, folder, now)) return false;
  // Taken before the listing, so that a change after it shows next time.
  folderKnownAtRefresh_ = IdentityOf(folder_ + kPathSeparator, folderAtRefresh_);
  return true;
}

bool HotFolderWatch::MustList(FrontEnd& frontEnd, const std::string& folder, std::uint32_t now) {
  if (folder != folder_ || !watch_) {
    // Another folder in the settings, or the first pass: nothing is known.
    folder_ = folder;
    presence_ = Presence::kUnknown;
    states_.clear();
    waiting_.clear();
    listedFolder_ = {};
    folderSettled_ = false;
    WatchAnew(frontEnd);
    return true;
  }
  if (watch_->Active()) ApplyNews();
  const bool rescanDue = !listed_ || now - listedAt_ >= kRescanMs;
  if (watch_->Active() && rescanDue && !watch_->StillWatchesItsPath()) {
    // A folder above it was renamed or replaced: no notice tells of that.
    watch_.reset();
    states_.clear();
  }
  if (!watch_ || !watch_->Active()) {
    // Gone, replaced, or never watched (missing, or a system without
    // notices): looked for anew at every pass, and listed every pass.
    WatchAnew(frontEnd);
    return true;
  }
  const bool listNow = imageNews_ || (rescanDue && FolderMayHaveChanged(now));
  imageNews_ = false;
  // Looked at and found as it was: the next look is a rescan interval on.
  if (rescanDue && !listNow) listedAt_ = now;
  return listNow;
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
  if (wasActive || watch_->Active()) states_.clear();
  imageNews_ = false;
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

void HotFolderWatch::Listed(std::vector<std::string> images, std::uint32_t now) {
  waiting_ = std::move(images);
  listed_ = true;
  listedAt_ = now;
  fullListedAt_ = now;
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

void HotFolderWatch::ApplyNews() {
  if (!watch_ || !watch_->Active()) return;
  const FolderNews news = watch_->TakeNews();
  if (news.lost) {
    // A writer may have finished (or begun) unnoticed.
    states_.clear();
    imageNews_ = true;
  }
  if (news.folderGone) imageNews_ = true;
  for (const EntryNotice& entry : news.entries) {
    if (!IsImageName(entry.name)) continue;
    imageNews_ = true;
    if (entry.change != EntryChange::kGone) newsOf_.insert(entry.name);
    switch (entry.change) {
      case EntryChange::kWriting:
        states_[entry.name] = ImageState{Kind::kWriting, false, {}, 0};
        break;
      case EntryChange::kWhole:
        states_[entry.name] = ImageState{Kind::kWhole, false, {}, 0};
        break;
      case EntryChange::kGone:
        states_.erase(entry.name);
        break;
      case EntryChange::kAppeared:
        states_[entry.name] = ImageState{Kind::kUnknown, false, {}, 0};
        break;
    }
  }
}

bool HotFolderWatch::IsWhole(const std::string& imagePath, unsigned settleMs, std::uint32_t now) {
  ImageState& state = states_[NamePart(imagePath)];
  if (state.kind == Kind::kWhole) return true;
  // Written to since the watch began: its writer's close will be reported.
  const bool closeComes = watch_ && watch_->Active() && watch_->ReportsWriterClose();
  if (state.kind == Kind::kWriting && closeComes) return false;

  // No writer known: whole once its size and time have stayed the same for
  // the settle time. Looked at when it begins and when it ends: any write
  // in between moves the time on.
  if (state.stamped && now - state.stampedAt < settleMs) return false;
  FileStamp stamp;
  if (!StampOfFile(imagePath, stamp)) return false;
  if (!state.stamped || !(stamp == state.stamp)) {
    state.stamped = true;
    state.stamp = stamp;
    state.stampedAt = now;
    if (settleMs > 0) return false;
  } else if (now - state.stampedAt < settleMs) {
    return false;
  }
  state.kind = Kind::kWhole;
  return true;
}

void HotFolderWatch::Forget(const std::string& imagePath) { states_.erase(NamePart(imagePath)); }

bool HotFolderWatch::ImageNewsSinceRefresh() const { return watch_ && watch_->Active() && imageNews_; }

void HotFolderWatch::Pause(unsigned milliseconds) {
  if (watch_ && watch_->Active()) {
    SleepMsOrWake(milliseconds, *watch_);
  } else {
    SleepMs(milliseconds);
  }
}

}  // namespace vornel
