#include "pipeline/hot_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "files/find_files.h"
#include "files/text_files.h"
#include "pipeline/archive.h"
#include "pipeline/engine_command.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/html_to_text.h"
#include "platform/clock.h"
#include "platform/file_time.h"
#include "platform/folder_watch.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "platform/working_folder.h"
#include "process/run_hidden.h"

namespace vornel {
namespace {

// The relay writes it into the program folder; we read it from the current
// directory, where the two meet when the program runs from its own folder.
constexpr const char* kFlagFile = "Flag.txt";
constexpr const char* kBatchFile = "FRCMD.bat";
constexpr unsigned kWaitPollMs = 100;
constexpr unsigned kLoopPauseMs = 100;

// Limits are milliseconds as a signed 32-bit number, compared with the
// elapsed ticks as whole numbers: a negative limit is below every elapsed time.
bool LimitReached(std::uint32_t elapsedMs, int limitSeconds) {
  const auto limitMs = static_cast<std::int32_t>(static_cast<std::int64_t>(limitSeconds) * 1000);
  return static_cast<std::int64_t>(elapsedMs) >= static_cast<std::int64_t>(limitMs);
}

std::string UpperAscii(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The images of a pass that this run has not handled yet, in the order of
// the listing: grouped by extension in the list's order, and within a group
// in name order, as on a file system that lists names alphabetically (the
// file system's own order here is arbitrary), so that a batch of scans is
// recognised in sequence. Images handled earlier in the run are left out
// before sorting: in a folder of thousands of handled images an idle pass
// then costs a look-up per image and no more.
std::vector<std::string> ImagesToHandle(const std::vector<std::string>& listed,
                                        const ProcessedImageList& processed) {
  struct Keyed {
    std::string extension;  // upper-cased: the group
    std::string name;       // upper-cased: the order within the group
    const std::string* path;
  };
  std::vector<Keyed> keyed;
  for (const std::string& path : listed) {
    if (processed.Contains(path)) continue;
    const std::string name = NamePart(path);
    keyed.push_back({UpperAscii(name.substr(WithoutExtension(name).size())), UpperAscii(name), &path});
  }
  auto groupStart = keyed.begin();
  while (groupStart != keyed.end()) {
    const auto groupEnd = std::find_if(groupStart, keyed.end(), [&](const Keyed& item) {
      return item.extension != groupStart->extension;
    });
    std::sort(groupStart, groupEnd, [](const Keyed& a, const Keyed& b) {
      return a.name != b.name ? a.name < b.name : *a.path < *b.path;
    });
    groupStart = groupEnd;
  }
  std::vector<std::string> images;
  images.reserve(keyed.size());
  for (const Keyed& item : keyed) images.push_back(*item.path);
  return images;
}

// A name with a line break would split the log line; show control
// characters as \xNN so that the line stays one line and names the file.
std::string Printable(const std::string& path) {
  std::string shown;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Reads the handed page path and resolves it to its long form. Raises when
// the page's folder cannot be resolved; "Flag.txt" then stays for the next
// pass to remove.
std::string ResolveHandedPage() {
  const std::string handed = ReplaceAll(LoadTextRetry(kFlagFile), "\r\n", "");
  return LongDirName(FolderPart(handed)) + FoundFileName(handed);
}

// Turns the page into text and stores it beside the image (and beside the
// archived page), then removes the image if asked and the engine's files.
void ConvertAndStore(FrontEnd& frontEnd, const std::string& imagePath, const std::string& pagePath) {
  std::string archivedPagePath;
  if (frontEnd.State().CBoxSaveHtml) {
    ArchiveResult(frontEnd, frontEnd.State().EditPathSaveHtml, pagePath, imagePath,
                  archivedPagePath);
  }

  // Empty also when the page stayed locked through every retry.
  const std::string html = LoadTextRetry(pagePath);
  const std::string text = HtmlToText(frontEnd, html);
  frontEnd.SetLastText(text);

  const std::string stem = WithoutExtension(imagePath);
  if (!SaveTextRetry(text, stem + ".txt")) {
    // The page and its pictures stay in the engine's folder for a later look.
    frontEnd.AddLog("Ошибка , не могу сохранить " + stem);
    return;
  }
  if (frontEnd.State().CBoxSaveHtml && !archivedPagePath.empty()) {
    SaveTextRetry(text, archivedPagePath + ".txt");
  }
  // Without a page there is no text worth losing the image for: it stays,
  // and the next run tries it again.
  if (frontEnd.State().CheckBoxDelImg && !html.empty() && !DeleteFileRetry(imagePath)) {
    frontEnd.AddLog("Ошибка , не могу удалить " + imagePath);
  }
  if (!CleanupTempResult(frontEnd, pagePath)) {
    frontEnd.AddLog("Ошибка , не могу удалить временные файлы " + pagePath);
  }
}

// Waits for the image's page and converts it. A page written before this
// image's batch file cannot be its result: it is the late hand-off of an
// earlier image whose wait had already ended. Taking it would put that
// image's text beside this one, so it is reported and left where it is, and
// the wait starts again for this image's own page.
void TakeHandOff(FrontEnd& frontEnd, const std::string& imagePath, const std::string& batchPath,
                 int limitSeconds) {
  const std::string message = "жду распознавание файла." + imagePath;
  WaitForFile(frontEnd, kFlagFile, message, limitSeconds);
  while (FileExists(kFlagFile)) {
    const std::string pagePath = ResolveHandedPage();
    const bool flagDeleted = DeleteFileRetry(kFlagFile);
    if (!flagDeleted) frontEnd.AddLog("Ошибка , не могу удалить файл Flag.txt");
    if (!FileExists(pagePath)) return;
    if (!FileModifiedBefore(pagePath, batchPath)) {
      ConvertAndStore(frontEnd, imagePath, pagePath);
      return;
    }
    frontEnd.AddLog("Ошибка , страница " + pagePath + " пришла от прежнего файла, жду страницу для " +
                    imagePath);
    // A hand-off file that stays would be read again and again.
    if (!flagDeleted) return;
    WaitForFile(frontEnd, kFlagFile, message, limitSeconds);
  }
}

// One recognition: engine run, hand-off, text. Whatever happens, the image
// counts as handled for this run.
void HandleImage(FrontEnd& frontEnd, const std::string& imagePath, int limitSeconds) {
  const std::string batchPath = WorkingFolder() + kBatchFile;
  const std::optional<std::string> command =
      BuildEngineCommand(frontEnd.State().EditCmdFR, imagePath);

  if (!command) {
    frontEnd.AddLog("Ошибка , недопустимое имя файла " + Printable(imagePath));
  } else if (!SaveTextOemRetry(*command, batchPath)) {
    frontEnd.AddLog("Ошибка , не могу создать " + batchPath);
  } else if (!RunHidden(frontEnd, BatchCommandLine(batchPath), limitSeconds)) {
    frontEnd.AddLog("Ошибка , не могу запустить " + batchPath);
  } else {
    TakeHandOff(frontEnd, imagePath, batchPath, limitSeconds);
  }

  const std::string handled = "обработан файл " + Printable(imagePath);
  frontEnd.SetStatus(handled);
  frontEnd.AddLog(handled);
  frontEnd.State().ProcessedImages.Add(imagePath);
}

// How long an image found without a known writer must keep its size and
// time before it is taken.
unsigned SettleMs(FrontEnd& frontEnd) {
  return static_cast<unsigned>(std::max(0, frontEnd.State().ImageSettleSeconds)) * 1000u;
}

// The images of the folder not handled yet in this run, in the order of
// the listing.
std::vector<std::string> ListImagesToHandle(FrontEnd& frontEnd, const std::string& folder) {
  const ProcessedImageList& processed = frontEnd.State().ProcessedImages;
  // In a folder of thousands of handled images, a handled one costs a
  // look-up and no copy.
  return ImagesToHandle(FindImageList(folder + std::string(1, kPathSeparator), kImageExtensions,
                                      [&](const std::string& path) { return !processed.Contains(path); }),
                        processed);
}

// Hands the images that are whole to the engine, in order; returns those
// that are still being written (or settling), for a later pass.
std::vector<std::string> HandleWholeImages(FrontEnd& frontEnd, const std::vector<std::string>& images,
                                           HotFolderWatch& watch) {
  const int limitSeconds = frontEnd.State().SpinEditMaxWait;
  std::vector<std::string> notWhole;
  for (std::size_t at = 0; at < images.size(); ++at) {
    const std::string& imagePath = images[at];
    // Checked again at its turn: the image may have been handled already,
    // been written to while the image before it was handled, or gone.
    if (frontEnd.State().ProcessedImages.Contains(imagePath)) continue;
    if (!watch.IsWhole(imagePath, SettleMs(frontEnd), TickCount())) {
      notWhole.push_back(imagePath);
      continue;
    }
    if (!FileExists(imagePath)) continue;
    HandleImage(frontEnd, imagePath, limitSeconds);
    watch.Forget(imagePath);
    // What happened in the folder meanwhile counts for the next image.
    watch.TakeNews();
    if (frontEnd.State().StopRequested) {
      notWhole.insert(notWhole.end(), images.begin() + static_cast<std::ptrdiff_t>(at) + 1, images.end());
      return notWhole;
    }
    frontEnd.DispatchEvents();
  }
  return notWhole;
}

// A hand-off left over from an earlier image or run would be taken for this
// pass's first page.
void RemoveStaleHandOff() {
  if (FileExists(kFlagFile)) DeleteFileRetry(kFlagFile);
}

// One pass of the loop. The folder is listed only when the watch saw an
// image change (or lost track, or the rescan time has come); otherwise the
// pass looks only at the images of earlier listings that were not whole yet.
void LoopPass(FrontEnd& frontEnd, const std::string& folder, HotFolderWatch& watch) {
  RemoveStaleHandOff();
  if (watch.Refresh(frontEnd, folder, TickCount())) {
    watch.Listed(ListImagesToHandle(frontEnd, folder), TickCount());
  }
  if (watch.Waiting().empty()) return;
  const std::vector<std::string> images = watch.Waiting();
  watch.KeepWaiting(HandleWholeImages(frontEnd, images, watch));
}

// Enables the start buttons again when a run ends, also through an error.
class RunGuard {
 public:
  explicit RunGuard(FrontEnd& frontEnd) : frontEnd_(frontEnd) {
    frontEnd_.RunStarted();
    frontEnd_.State().ProcessedImages.Clear();
    frontEnd_.State().StopRequested = false;
  }
  ~RunGuard() { frontEnd_.RunFinished(); }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  FrontEnd& frontEnd_;
};

}  // namespace

void ScanHotFolder(FrontEnd& frontEnd, const std::string& folder) {
  RemoveStaleHandOff();
  HotFolderWatch watch;
  watch.Refresh(frontEnd, folder, TickCount());
  const std::vector<std::string> images = ListImagesToHandle(frontEnd, folder);

  // One pass takes the images listed now, each once it is whole: the pass
  // waits until no listed image is still being written (or settling).
  for (;;) {
    watch.TakeNews();
    bool allWhole = true;
    for (const std::string& imagePath : images) {
      if (!watch.IsWhole(imagePath, SettleMs(frontEnd), TickCount()) && FileExists(imagePath)) {
        allWhole = false;
      }
    }
    if (allWhole) break;
    if (frontEnd.State().StopRequested) return;
    frontEnd.DispatchEvents();
    watch.Pause(kWaitPollMs);
  }
  HandleWholeImages(frontEnd, images, watch);
}

void WaitForFile(FrontEnd& frontEnd, const std::string& path, const std::string& message,
                 int limitSeconds) {
  const std::uint32_t start = TickCount();
  // Wakes as soon as something changes beside the file, not only at the
  // next tick; the ticks still come for the status line and the window.
  const std::string folder = FolderPart(path);
  FolderWatch watch(folder.empty() ? std::string(".") : folder);
  while (!FileExists(path)) {
    if (LimitReached(TickCount() - start, limitSeconds)) return;
    if (frontEnd.State().StopRequested) return;
    const std::uint32_t seconds = (TickCount() - start) / 1000;
    frontEnd.SetStatus(std::to_string(seconds) + " " + message);
    frontEnd.DispatchEvents();
    if (watch.Active()) {
      SleepMsOrWake(kWaitPollMs, watch);
      watch.TakeNews();
    } else {
      SleepMs(kWaitPollMs);
    }
  }
}

void RunOnce(FrontEnd& frontEnd) {
  RunGuard run(frontEnd);
  ScanHotFolder(frontEnd, frontEnd.State().EditDirImg);
}

void RunLoop(FrontEnd& frontEnd) {
  RunGuard run(frontEnd);
  HotFolderWatch watch;
  while (!frontEnd.State().StopRequested) {
    // The folder is read anew for every pass: an edit takes effect at once.
    LoopPass(frontEnd, frontEnd.State().EditDirImg, watch);
    frontEnd.DispatchEvents();
    // Wakes early when an image in the folder changes.
    watch.Pause(kLoopPauseMs);
  }
}

void RequestStop(FrontEnd& frontEnd) { frontEnd.State().StopRequested = true; }

}  // namespace vornel
