#include "platform/folder_watch.h"

#include <windows.h>

#include "platform/wide_win32.h"

#include "platform/handle_win32.h"

namespace vornel {
namespace {

constexpr DWORD kEntryFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
    FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kBufferBytes = 64 * 1024;

struct Identity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const Identity&) const = default;
};

bool IdentityOf(HANDLE folder, Identity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// Opened to be watched: others may still write, rename and remove in it and
// remove or rename the folder itself.
HANDLE OpenFolder(const std::string& folder, DWORD flags) {
  return CreateFileW(WidePath(folder).c_str(), FILE_LIST_DIRECTORY,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool IdentityOfPath(const std::string& folder, Identity& identity) {
  Handle handle(OpenFolder(folder, 0));
  return handle.Valid() && IdentityOf(handle.get(), identity);
}

// A folder removed while we hold it open stays until our handle closes,
// marked for deletion.
bool DeletePending(HANDLE folder) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(folder, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

// A name made as a further link to an existing file has no writer of its own.
bool CreatedByWriter(const std::string& path) {
  Handle file(CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.get(), &info)) return true;
  return !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && info.nNumberOfLinks <= 1;
}

std::string NameOf(const wchar_t* name, DWORD bytes) {
  return Utf8(std::wstring(name, bytes / sizeof(wchar_t)));
}

}  // namespace

// One read of the folder's changes is always outstanding; its completion
// sets the event that Wait sleeps on.
struct SystemFolderWatch::System {
  Handle folder;
  Handle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED overlapped{};
  Identity identity;
  bool pending = false;
  alignas(DWORD) char buffer[kBufferBytes];

  bool Issue() {
    ResetEvent(done.get());
    overlapped = OVERLAPPED{};
    overlapped.hEvent = done.get();
    pending = ReadDirectoryChangesW(folder.get(), buffer, sizeof buffer, FALSE, kEntryFilter,
                                    nullptr, &overlapped, nullptr) != 0;
    return pending;
  }

  ~System() {
    if (pending) {
      CancelIo(folder.get());
      DWORD ignored = 0;
      GetOverlappedResult(folder.get(), &overlapped, &ignored, TRUE);
    }
  }
};

SystemFolderWatch::SystemFolderWatch(const std::string& folder) : folder_(folder) {
  auto system = std::make_unique<System>();
  system->folder.Reset(OpenFolder(folder, FILE_FLAG_OVERLAPPED));
  if (!system->folder.Valid() || !system->done.Valid()) return;
  if (!IdentityOf(system->folder.get(), system->identity)) return;
  if (!system->Issue()) return;
  system_ = std::move(system);
}

SystemFolderWatch::~SystemFolderWatch() = default;

bool SystemFolderWatch::Active() const { return system_ != nullptr; }

bool SystemFolderWatch::StillWatchesItsPath() const {
  Identity now;
  return system_ && !DeletePending(system_->folder.get()) && IdentityOfPath(folder_, now) &&
         now == system_->identity;
}

// Windows reports a write, not the writer's close.
bool SystemFolderWatch::ReportsWriterClose() const { return false; }

bool SystemFolderWatch::Wait(unsigned milliseconds) {
  if (!system_) {
    if (milliseconds > 0) Sleep(milliseconds);
    return false;
  }
  return WaitForSingleObject(system_->done.get(), milliseconds) == WAIT_OBJECT_0;
}

FolderNews SystemFolderWatch::TakeNews() {
  if (!system_) return {};
  FolderNews news;
  const std::string prefix = folder_ + "\\";
  while (WaitForSingleObject(system_->done.get(), 0) == WAIT_OBJECT_0) {
    DWORD bytes = 0;
    const bool read = GetOverlappedResult(system_->folder.get(), &system_->overlapped, &bytes, FALSE);
    system_->pending = false;
    if (!read) {
      // The folder went away under the watch (or the system gave up on it).
      if (GetLastError() == ERROR_NOTIFY_ENUM_DIR) news.lost = true;
      else news.folderGone = true;
    } else if (bytes == 0) {
      // The changes did not fit the buffer: only a listing tells.
      news.lost = true;
    }
    for (DWORD at = 0; read && bytes > 0;) {
      const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(system_->buffer + at);
      const std::string name = NameOf(entry->FileName, entry->FileNameLength);
      switch (entry->Action) {
        case FILE_ACTION_REMOVED:
        case FILE_ACTION_RENAMED_OLD_NAME:
          news.entries.push_back({name, EntryChange::kGone});
          break;
        case FILE_ACTION_RENAMED_NEW_NAME:
          news.entries.push_back({name, EntryChange::kWhole});
          break;
        case FILE_ACTION_ADDED:
          news.entries.push_back(
              {name, CreatedByWriter(prefix + name) ? EntryChange::kWriting : EntryChange::kAppeared});
          break;
        default:
          news.entries.push_back({name, EntryChange::kWriting});
          break;
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
    if (news.folderGone || !system_->Issue()) {
      news.folderGone = true;
      break;
    }
  }
  // A folder removed or renamed is not always reported by the watch itself.
  if (!news.folderGone && !StillWatchesItsPath()) news.folderGone = true;
  if (news.folderGone) system_.reset();
  return news;
}

}  // namespace vornel
