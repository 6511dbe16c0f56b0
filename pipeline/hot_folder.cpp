#include "pipeline/hot_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <optional>
#include <set>
#include <vector>

#include "text/ascii.h"
#include "files/find_files.h"
#include "files/raised_error.h"
#include "files/text_files.h"
#include "pipeline/archive.h"
#include "pipeline/engine_command.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/html_to_text.h"
#include "pipeline/own_files.h"
#include "pipeline/hand_off.h"
#include "pipeline/page_acceptance.h"
#include "pipeline/workspace.h"
#include "settings/engine_slots.h"
#include "platform/process.h"
#include "platform/atomic_write.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/file_time.h"
#include "platform/folder_watch.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/run_lock.h"
#include "platform/shell.h"

namespace vornel {
namespace {

constexpr unsigned kWaitPollMs = 100;
// How often a pass with several engines looks whether a batch has ended.
constexpr unsigned kBatchEndPollMs = 20;
constexpr unsigned kLoopPauseMs = 100;
// A pass over this many images gives the memory it freed back.
constexpr std::size_t kLargePass = 10000;

// Limits are milliseconds as a signed 32-bit number, compared with the
// elapsed ticks as whole numbers: a negative limit is below every elapsed time.
bool LimitReached(std::uint32_t elapsedMs, int limitSeconds) {
  const auto limitMs = static_cast<std::int32_t>(static_cast<std::int64_t>(limitSeconds) * 1000);
  return static_cast<std::int64_t>(elapsedMs) >= static_cast<std::int64_t>(limitMs);
}

// The images of a pass that this run has not handled yet, in the order of
// the listing: grouped by extension in the list's order, and within a group
// in name order, as on a file system that lists names alphabetically (the
// file system's own order here is arbitrary), so that a batch of scans is
// recognised in sequence. The listing has left out the images handled
// earlier in the run.
std::vector<std::string> ImagesToHandle(const std::vector<std::string>& listed) {
  struct Keyed {
    std::string extension;  // upper-cased: the group
    std::string name;       // upper-cased: the order within the group
    const std::string* path;
  };
  std::vector<Keyed> keyed;
  for (const std::string& path : listed) {
    const std::string name = NamePart(path);
    keyed.push_back({ToUpperAscii(name.substr(WithoutExtension(name).size())), ToUpperAscii(name), &path});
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

// A hand-off left over from an earlier image or run would be taken for the
// next page.
void RemoveStaleHandOff(const Workspace& workspace) {
  if (FileExists(workspace.handOffFile)) DeleteFileRetry(workspace.handOffFile);
}

// What a run works with: its front end, its workspace and its engine.
struct Run {
  FrontEnd& frontEnd;
  const Workspace& workspace;
  EngineRunner& engine;
};

// What became of one image's hand-off.
enum class HandOff {
  Converted,  // the page gave text, which is stored
  NoText,     // the page gave no text
  Reported,   // failed with its own error line (text not written)
  NoPage,     // no page came before the wait ended
  Stopped,    // a stop was requested during the wait
};

// Resolves the handed page to its long form and checks that it can be this
// image's result: from the engine (see CheckPageOrigin) and written after
// the engine started.
PageCheck CheckHandedPage(const Settings& settings, const std::string& handed,
                          const EngineStartMarks& marks) {
  PageCheck page = CheckPageOrigin(settings, handed);
  if (!page.refusal.empty()) return page;
  // Written before this image's engine started: the late hand-off of an
  // earlier image, or a page of the user's opened during the wait.
  const std::optional<std::string> real = CanonicalPath(page.path);
  if (real && marks.WrittenBefore(*real, page.engineFolder)) page.refusal = "пришла от прежнего файла";
  return page;
}

// The refusal as the log says it. A page from outside the engine's folders
// says once per run and folder how to accept pages from there.
std::string RefusalLine(FrontEnd& frontEnd, const PageCheck& page, const std::string& imagePath) {
  std::string line = "Ошибка , страница " + Printable(page.path) + " " + page.refusal +
                     ", жду страницу для " + imagePath;
  if (!page.outsideFolder.empty() &&
      frontEnd.CurrentRun().pageFoldersNamed.insert(page.outsideFolder).second) {
    line += " (чтобы принимать страницы из папки " + Printable(page.outsideFolder) +
            ", добавьте её в EnginePageFolders в ops.txt)";
  }
  return line;
}

// True when the text holds more than blanks and line breaks.
bool HasText(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

// The image as handed to the engine: the file at its path then, and the
// folder it was taken from. A scan saved over it, or the folder moved away
// and another made under its name, must not get this image's text or be
// deleted for it.
struct HandedImage {
  std::string path;
  FileIdentity file;
  FileIdentity folder;
};

// Why the text may not be stored at the image's path now; empty when the
// folder is still the one the image was taken from and the file at the path
// is still the image handed over (or gone: then its text is all that is left).
std::string WhyNotStillThere(const HandedImage& image) {
  const std::string folderPath = FolderPart(image.path);
  FileIdentity folder;
  if (!IdentityOf(folderPath, folder) || !folder.SameFile(image.folder)) {
    return "папка " + folderPath + " заменена другой или убрана";
  }
  FileIdentity file;
  if (IdentityOf(image.path, file) && !(file == image.file)) return "файл заменён другим";
  return {};
}

bool SameName(const std::string& a, const std::string& b) {
  return FileNamesIgnoreCase() ? UpperCase(a) == UpperCase(b) : a == b;
}

// The extension's spellings that may name another file: every mix of
// letter case where the file system tells case apart, one where it does not.
std::vector<std::string> Spellings(const std::string& extension) {
  if (FileNamesIgnoreCase()) return {extension};
  std::vector<std::string> spellings;
  for (unsigned mix = 0; mix < (1u << extension.size()); ++mix) {
    std::string spelled = extension;
    for (std::size_t i = 0; i < spelled.size(); ++i) {
      if (mix & (1u << i)) spelled[i] = static_cast<char>(spelled[i] - 'a' + 'A');
    }
    spellings.push_back(spelled);
  }
  return spellings;
}

// Whether another image of the folder has the image's stem: an entry the
// folder lists under another name, with the same stem (in any letter case
// where the system ignores case) and one of the image extensions. The
// listing, not a look-up by name, decides: a file system that ignores case
// (exFAT) finds "a.JPG" as "a.jpg" itself, and may give it another inode
// number for it.
bool AnotherImageHasTheStem(const std::string& imagePath) {
  const std::string name = NamePart(imagePath);
  const std::string stem = WithoutExtension(name);
  bool found = false;
  ListDirectory(FolderPart(imagePath), [&](DirEntry& entry) {
    if (found || entry.isDirectory || entry.name == name || !IsImageName(entry.name)) return;
    found = SameName(WithoutExtension(entry.name), stem);
  });
  return found;
}

// Where the image's text goes: "a.txt" beside "a.jpg", unless another image
// would have the same text file ("a.png", or "A.JPG" beside "A.jpg"), there
// now, handled earlier in this run or in the engine now: then each keeps its
// own text under its whole name, "a.jpg.txt", so that neither text is
// written over, and no image is deleted with its text gone.
std::string TextPathOf(const ProcessedImageList& processed, const std::vector<std::string>& inFlight,
                       const HandedImage& image) {
  const std::string stem = WithoutExtension(image.path);
  if (AnotherImageHasTheStem(image.path)) return image.path + ".txt";
  for (const char* extension : {"jpg", "tif", "png", "bmp"}) {
    for (const std::string& spelled : Spellings(extension)) {
      const std::string other = stem + "." + spelled;
      if (SameName(other, image.path)) continue;
      if (processed.ContainsName(other)) return image.path + ".txt";
      for (const std::string& path : inFlight) {
        if (SameName(other, path)) return image.path + ".txt";
      }
    }
  }
  return stem + ".txt";
}

// Turns the page into text and stores it beside the image (and beside the
// archived page), then removes the image if asked and the engine's files.
HandOff ConvertAndStore(FrontEnd& frontEnd, const HandedImage& image, const std::string& pagePath,
                        const std::string& hotFolder, const std::vector<std::string>& othersInFlight) {
  const std::string& imagePath = image.path;
  std::string archivedPagePath;
  bool archiveFailed = false;
  if (frontEnd.CurrentSettings().archivePages) {
    archiveFailed = ArchivePage(frontEnd, frontEnd.CurrentSettings().archiveFolder, pagePath,
                                  imagePath, archivedPagePath) == ArchiveOutcome::Failed;
  }

  // Empty also when the page stayed locked through every retry.
  const std::string html = LoadPageRetry(pagePath);
  const std::string text = ShowAndConvertPage(frontEnd, html);
  frontEnd.SetLastText(text);

  // The folder may have been moved away and another made under its name, or
  // a scan saved over the image, while the engine ran: the text stays in
  // the page, and the image (or the new scan) stays where it is.
  if (const std::string why = WhyNotStillThere(image); !why.empty()) {
    frontEnd.AddLog("Ошибка , " + why + " во время распознавания " + Printable(imagePath) +
                    ": текст не записан, ничего не удалено, страница оставлена " + Printable(pagePath));
    return HandOff::Reported;
  }
  const std::string textPath = TextPathOf(frontEnd.CurrentRun().processedImages, othersInFlight, image);
  const std::string stem = textPath.substr(0, textPath.size() - 4);
  if (!SaveTextRetry(text, textPath)) {
    // The page and its pictures stay in the engine's folder for a later look.
    frontEnd.AddLog("Ошибка , не могу сохранить " + stem);
    return HandOff::Reported;
  }
  if (frontEnd.CurrentSettings().archivePages && !archivedPagePath.empty()) {
    SaveTextRetry(text, archivedPagePath + ".txt");
  }
  // Without text there is nothing worth losing the image for: it stays, and
  // the next run tries it again.
  const bool gaveText = HasText(text);
  if (archiveFailed) {
    // The archive lacks part of the result: the only whole copy stays where
    // the engine wrote it, and the image with it.
    frontEnd.AddLog("Ошибка , архив не полон: страница с рисунками оставлена в " + pagePath +
                    ", файл " + imagePath + " не удалён");
    return gaveText ? HandOff::Converted : HandOff::NoText;
  }
  if (frontEnd.CurrentSettings().deleteImages && gaveText) {
    // Only the file handed over is deleted, never one put in its place.
    if (const std::string why = WhyNotStillThere(image); !why.empty()) {
      frontEnd.AddLog("Ошибка , " + why + " после распознавания " + Printable(imagePath) + ": не удалён");
    } else if (!DeleteFileRetry(imagePath)) {
      frontEnd.AddLog("Ошибка , не могу удалить " + imagePath);
    }
  }
  if (!RemoveEnginePage(frontEnd, pagePath, hotFolder)) {
    frontEnd.AddLog("Ошибка , не могу удалить временные файлы " + pagePath);
  }
  return gaveText ? HandOff::Converted : HandOff::NoText;
}

// How long the hand-off is awaited once the engine's batch and everything it
// started have ended: a page handed by an opener outside the engine (a
// desktop's) may still come.
constexpr std::uint32_t kEndedEngineGraceMs = 5000;

// How a wait for the page ended without one.
struct HandOffResult {
  HandOff end = HandOff::NoPage;
  std::uint32_t waitedMs = 0;
};

// Waits for the image's page and converts it. Only a page that can be this
// image's result is taken (see CheckHandedPage); any other is reported once,
// left where it is, and the wait goes on. The wait ends at the limit, or
// once nothing of the engine runs any more and the grace has passed without
// a hand-off, whatever the engine's exit status.
HandOffResult TakeHandOff(const Run& run, const HandedImage& image, const std::string& hotFolder,
                          int limitSeconds, const EngineStartMarks& marks) {
  FrontEnd& frontEnd = run.frontEnd;
  const std::string& imagePath = image.path;
  const std::string& handOffFile = run.workspace.handOffFile;
  const std::string message = "жду распознавание файла." + imagePath;
  const std::uint32_t start = TickCount();
  const std::int64_t limitMs = static_cast<std::int64_t>(limitSeconds) * 1000;
  const std::int64_t graceMs = std::min<std::int64_t>(kEndedEngineGraceMs, std::max<std::int64_t>(limitMs, 0));
  std::optional<std::uint32_t> quietSince;  // nothing of the engine runs since then
  auto nothingMoreCanCome = [&] {
    if (run.engine.StillRunning()) {
      quietSince.reset();
      return false;
    }
    if (!quietSince) quietSince = TickCount();
    return static_cast<std::int64_t>(TickCount() - *quietSince) >= graceMs;
  };
  std::set<std::string> refused;
  for (;;) {
    const std::int64_t leftMs = limitMs - static_cast<std::int64_t>(TickCount() - start);
    if (leftMs > 0) {
      WaitForFile(frontEnd, handOffFile, message, static_cast<int>((leftMs + 999) / 1000),
                  nothingMoreCanCome);
    }
    const HandedPages handed = TakeHandedPages(handOffFile);
    if (!handed.present) {
      return {frontEnd.CurrentRun().stopRequested ? HandOff::Stopped : HandOff::NoPage, TickCount() - start};
    }
    if (!handed.removed) frontEnd.AddLog("Ошибка , не могу удалить файл Flag.txt");
    // The first page that can be this image's is taken; the others are
    // reported, each once.
    for (const std::string& line : handed.pages) {
      const PageCheck page = CheckHandedPage(frontEnd.CurrentSettings(), line, marks);
      if (page.refusal.empty()) {
        return {ConvertAndStore(frontEnd, image, page.path, hotFolder, {}), TickCount() - start};
      }
      if (refused.insert(page.path).second) frontEnd.AddLog(RefusalLine(frontEnd, page, imagePath));
    }
    // A hand-off that came starts the grace anew.
    quietSince.reset();
    // A hand-off file that stays would be read again and again.
    if (!handed.removed) return {HandOff::NoPage, TickCount() - start};
  }
}

// The engine command for the image, written into its batch file; empty,
// with the line that says why, when the engine may not run for it.
std::optional<std::string> PrepareEngine(FrontEnd& frontEnd, const std::string& imagePath,
                                         const std::string& batchPath) {
  const std::string textPath = WithoutExtension(imagePath) + ".txt";
  const std::optional<std::string> command =
      BuildEngineCommand(frontEnd.CurrentSettings().engineCommand, imagePath);
  if (IsOwnFile(textPath)) {
    // Its text would overwrite the settings, the hand-off or the association.
    frontEnd.AddLog("Ошибка , текст файла " + Printable(imagePath) + " заменил бы файл программы " +
                    textPath);
  } else if (!command) {
    frontEnd.AddLog("Ошибка , недопустимое имя файла " + Printable(imagePath));
  } else if (!SaveTextOemRetry(*command, batchPath)) {
    frontEnd.AddLog("Ошибка , не могу создать " + batchPath);
  } else {
    return command;
  }
  return std::nullopt;
}

// The line of an engine run that did not end by itself; false when it did.
bool ReportEngineNotFinished(FrontEnd& frontEnd, const EngineOutcome& engine, const std::string& batchPath) {
  if (engine.end == EngineEnd::NotStarted && !engine.startError.empty()) {
    frontEnd.AddLog("Ошибка , не могу запустить " + batchPath + ": " + engine.startError);
  } else if (engine.end != EngineEnd::Finished) {
    frontEnd.AddLog("Ошибка , не могу запустить " + batchPath);
  } else {
    return false;
  }
  return true;
}

// The line of an image whose hand-off gave no text.
void ReportHandOff(FrontEnd& frontEnd, const HandOffResult& result, const EngineOutcome& engine,
                   const std::string& command, const std::string& imagePath) {
  const bool engineFailed = engine.exitStatus && *engine.exitStatus != 0;
  if (result.end == HandOff::NoText) {
    frontEnd.AddLog("Ошибка , страница не дала текста для " + imagePath);
  } else if (result.end == HandOff::NoPage && engineFailed && IsCommandNotFoundExit(*engine.exitStatus)) {
    frontEnd.AddLog("Ошибка , программа распознавания не найдена: " + command);
  } else if (result.end == HandOff::NoPage && engineFailed) {
    frontEnd.AddLog("Ошибка , программа распознавания завершилась с кодом " +
                    std::to_string(*engine.exitStatus) + ", нет страницы для " + imagePath);
  } else if (result.end == HandOff::NoPage) {
    frontEnd.AddLog("Ошибка , нет страницы за " + std::to_string(result.waitedMs / 1000) + " с для " +
                    imagePath);
  }
}

// The image's last line; it counts as handled for this run.
void MarkHandled(FrontEnd& frontEnd, const HandedImage& image) {
  const std::string& imagePath = image.path;
  const std::string handled = "обработан файл " + Printable(imagePath);
  frontEnd.SetStatus(handled);
  frontEnd.AddLog(handled);
  // Handled is the file handed over; one put in its place differs from it
  // and is a new image. Deleted (or moved away), the image is kept as a
  // name with no file: any scan saved under it later is new whatever number
  // the system gives it, and the name still tells that a text was written.
  FileIdentity handledFile = image.file;
  if (!FileExists(imagePath)) handledFile = {image.file.volume, 0, ProcessedImageList::kNoFile};
  frontEnd.CurrentRun().processedImages.Add(imagePath, handledFile);
}

// One recognition: engine run, hand-off, text. Whatever happens, the image
// counts as handled for this run, and an image that gave no text has one
// error line that says why.
void HandleImage(const Run& run, const std::string& hotFolder, HandedImage image, int limitSeconds) {
  FrontEnd& frontEnd = run.frontEnd;
  const std::string& imagePath = image.path;
  const std::string& batchPath = run.workspace.engineBatchFile;
  if (const std::optional<std::string> command = PrepareEngine(frontEnd, imagePath, batchPath)) {
    // A hand-off waiting now was made before this image's engine started.
    RemoveStaleHandOff(run.workspace);
    IdentityOf(FolderPart(imagePath), image.folder);
    const EngineStartMarks marks(EnginePageFolders(frontEnd.CurrentSettings()), batchPath);
    const EngineOutcome engine =
        run.engine.Run(frontEnd, {imagePath, *command, batchPath, limitSeconds, marks.Paths(), {}});
    if (!ReportEngineNotFinished(frontEnd, engine, batchPath)) {
      const HandOffResult result = TakeHandOff(run, image, hotFolder, limitSeconds, marks);
      if (result.end == HandOff::NoPage) {
        // Whatever the engine left running could only hand a page to a
        // later image.
        run.engine.EndLeftovers();
      }
      ReportHandOff(frontEnd, result, engine, *command, imagePath);
    }
  }
  MarkHandled(frontEnd, image);
}

// How long an image found without a known writer must keep its size and
// time before it is taken.
unsigned SettleMs(FrontEnd& frontEnd) {
  return static_cast<unsigned>(std::max(0, frontEnd.CurrentSettings().imageSettleSeconds)) * 1000u;
}

// The images of the folder not handled yet in this run, in the order of
// the listing.
std::vector<std::string> ListImagesToHandle(FrontEnd& frontEnd, const std::string& folder,
                                            const HotFolderWatch& watch) {
  const ProcessedImageList& processed = frontEnd.CurrentRun().processedImages;
  // In a folder of a million handled images, a handled one costs a look-up
  // and no copy: the listing tells a file saved over a handled one (another
  // inode; on Windows another write time). One written anew in place shows
  // only in its news, and is looked at.
  const auto isNew = [&](const std::string& path, std::uint64_t listedIdentity) {
    if (!processed.ContainsListed(path, listedIdentity)) return true;
    if (!watch.HasNewsOf(NamePart(path))) return false;
    FileIdentity identity;
    return IdentityOf(path, identity) && !processed.Contains(path, identity);
  };
  return ImagesToHandle(FindImageList(folder + std::string(1, kPathSeparator), kImageExtensions, isNew));
}

// How many images a pass has in the engine at once. Several only when each
// engine's pages can be told apart by where they lie: the engine writes
// into the temporary folder it is given (no "EnginePageFolders"), as the
// current user (another account has a temporary folder of its own).
int SlotsForPass(const Settings& settings) {
  const bool ownPageFolders = settings.enginePageFolders.find_first_not_of("; \t") != std::string::npos;
  if (ownPageFolders || !settings.otherAccountUser.empty()) return 1;
  return EngineSlotCount(settings);
}

// One of several images in the engine at once, from its start to its text.
struct Recognition {
  HandedImage image;
  std::string command;
  std::unique_ptr<EngineStartMarks> marks;
  std::unique_ptr<EngineRun> run;
  std::uint32_t startedAt = 0;
  // Set once the batch ended (or was killed, or never started).
  std::optional<EngineOutcome> engine;
  std::uint32_t waitStart = 0;              // the hand-off wait began then
  std::optional<std::uint32_t> quietSince;  // nothing of the engine runs since then
  std::set<std::string> refused;
};

// An engine slot: its hand-off and batch file, the temporary folder its
// engine writes into, the pages handed to it and not looked at yet, and the
// image in it.
struct EngineSlot {
  int number = 1;
  std::string handOffFile;
  std::string batchFile;
  std::string temporaryFolder;  // canonical
  std::vector<std::string> pages;
  std::unique_ptr<Recognition> image;
};

// The images of a pass, several in the engine at once: each slot's engine
// gets a temporary folder of its own, and a slot takes only a page that
// lies in its folder, whichever hand-off file brought it. A relay that knows
// its slot writes the slot's own hand-off file; one that lost it (a page
// opened through a desktop's service) writes "Flag.txt", whose pages go to
// the slot whose folder holds them. Images are started in the pass's order;
// their texts come as their engines finish.
class SlotPass {
 public:
  SlotPass(const Run& run, const std::string& hotFolder, HotFolderWatch& watch, int slots)
      : run_(run), frontEnd_(run.frontEnd), hotFolder_(hotFolder), watch_(watch),
        limitSeconds_(run.frontEnd.CurrentSettings().limitSeconds),
        handOffWatch_(FolderPart(run.workspace.handOffFile).empty() ? std::string(".")
                                                                     : FolderPart(run.workspace.handOffFile)) {
    const std::vector<std::string> base = EnginePageFolders(frontEnd_.CurrentSettings());
    for (int number = 1; number <= slots && !base.empty(); ++number) {
      EngineSlot slot;
      slot.number = number;
      slot.handOffFile = SlotHandOffFile(run.workspace, number);
      slot.batchFile = SlotBatchFile(run.workspace, number);
      const std::string folder = base.front() + kPathSeparator + "vornel-" +
                                 std::to_string(CurrentProcessId()) + "-" + std::to_string(number);
      const std::optional<std::string> real = CreateDirectories(folder) ? CanonicalPath(folder) : std::nullopt;
      if (!real) {
        frontEnd_.AddLog("Ошибка , не могу создать папку " + folder + ": файлы распознаются по одному");
        break;
      }
      slot.temporaryFolder = *real;
      slots_.push_back(std::move(slot));
    }
    // A hand-off waiting now was made before these images' engines started.
    for (const EngineSlot& slot : slots_) {
      if (FileExists(slot.handOffFile)) DeleteFileRetry(slot.handOffFile);
    }
  }

  ~SlotPass() {
    for (EngineSlot& slot : slots_) {
      slot.image.reset();
      // The folder goes when the engine left nothing in it.
      RemoveEmptyFolder(slot.temporaryFolder);
    }
  }

  SlotPass(const SlotPass&) = delete;
  SlotPass& operator=(const SlotPass&) = delete;

  // False when the slots could not be set up: the pass then goes one image
  // at a time.
  bool Ready() const { return slots_.size() > 1; }

  // Hands the images that are whole to the engines, in order; returns those
  // that are still being written (or settling), for a later pass.
  std::vector<std::string> HandleWholeImages(const std::vector<std::string>& images) {
    std::vector<std::string> notWhole;
    std::size_t next = 0;
    for (;;) {
      const bool stop = frontEnd_.CurrentRun().stopRequested;
      // An image in the engine under another spelling of its name holds
      // itself and the images after it back until it is done: images start
      // in the pass's order.
      for (EngineSlot& slot : slots_) {
        while (!stop && !slot.image && next < images.size() && !InEngineNow(images[next])) {
          StartNext(slot, images[next++], notWhole);
        }
      }
      if (InEngine() == 0) break;
      CollectHandOffs();
      for (EngineSlot& slot : slots_) {
        if (slot.image) Advance(slot);
      }
      if (InEngine() == 0) {
        if (stop || next == images.size()) break;
        continue;
      }
      ShowStatus();
      frontEnd_.DispatchEvents();
      // A batch's end wakes nothing here: while one runs, it is looked for
      // often, so that its slot takes the next image soon after.
      const unsigned pauseMs = BatchRunning() ? kBatchEndPollMs : kWaitPollMs;
      if (handOffWatch_.Active()) {
        SleepMsOrWake(pauseMs, handOffWatch_);
        handOffWatch_.TakeNews();
      } else {
        SleepMs(pauseMs);
      }
    }
    if (frontEnd_.CurrentRun().stopRequested) {
      notWhole.insert(notWhole.end(), images.begin() + static_cast<std::ptrdiff_t>(next), images.end());
    }
    return notWhole;
  }

 private:
  bool BatchRunning() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const EngineSlot& slot) { return slot.image && !slot.image->engine; });
  }

  std::size_t InEngine() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const EngineSlot& slot) { return slot.image != nullptr; }));
  }

  // The images in the engine now other than the slot's own.
  std::vector<std::string> OthersInEngine(const EngineSlot& own) const {
    std::vector<std::string> others;
    for (const EngineSlot& slot : slots_) {
      if (&slot != &own && slot.image) others.push_back(slot.image->image.path);
    }
    return others;
  }

  // True when a slot has the image in the engine. Where the system ignores
  // letter case and a folder does not, one listing can give an image twice
  // ("scan.png" and "SCAN.PNG"): the second waits until the first is done,
  // as with one slot, and is then handled as an image of its own.
  bool InEngineNow(const std::string& imagePath) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const EngineSlot& slot) {
      return slot.image && SameName(slot.image->image.path, imagePath);
    });
  }

  // Starts the image in the slot, once it is whole and not handled yet; an
  // image whose engine cannot start is handled at once.
  void StartNext(EngineSlot& slot, const std::string& imagePath, std::vector<std::string>& notWhole) {
    // Checked again at its turn: the image may have been handled already,
    // been written to while the images before it were handled, or gone.
    HandedImage image{imagePath, {}, {}};
    const bool there = IdentityOf(imagePath, image.file);
    if (there && frontEnd_.CurrentRun().processedImages.Contains(imagePath, image.file)) return;
    if (!watch_.IsWhole(imagePath, SettleMs(frontEnd_), TickCount())) {
      notWhole.push_back(imagePath);
      return;
    }
    if (!there || !FileExists(imagePath)) return;
    const std::optional<std::string> command = PrepareEngine(frontEnd_, imagePath, slot.batchFile);
    if (!command) {
      Finish(slot, image);
      return;
    }
    // What was handed to this slot before its engine started is not this
    // image's; "Flag.txt" is every slot's and stays.
    slot.pages.clear();
    if (slot.number > 1 && FileExists(slot.handOffFile)) DeleteFileRetry(slot.handOffFile);
    IdentityOf(FolderPart(imagePath), image.folder);
    auto recognition = std::make_unique<Recognition>();
    recognition->image = std::move(image);
    recognition->command = *command;
    recognition->marks = std::make_unique<EngineStartMarks>(std::vector<std::string>{slot.temporaryFolder},
                                                            slot.batchFile, slot.number);
    recognition->startedAt = TickCount();
    const EngineJob job{imagePath,
                        *command,
                        slot.batchFile,
                        limitSeconds_,
                        recognition->marks->Paths(),
                        {std::string(kEngineSlotVariable) + "=" + std::to_string(slot.number),
                         // Each engine on one core: OpenMP threads of several
                         // engines would fight over the same cores.
                         "OMP_THREAD_LIMIT=1", "TMPDIR=" + slot.temporaryFolder,
                         "TEMP=" + slot.temporaryFolder, "TMP=" + slot.temporaryFolder}};
    recognition->run = run_.engine.Start(frontEnd_, job);
    slot.image = std::move(recognition);
  }

  // Takes every slot's hand-off file and gives each page to its slot: the
  // one whose folder holds it when it came in "Flag.txt", else the slot of
  // the file.
  void CollectHandOffs() {
    for (EngineSlot& slot : slots_) {
      const HandedPages handed = TakeHandedPages(slot.handOffFile);
      if (!handed.present) continue;
      if (!handed.removed) frontEnd_.AddLog("Ошибка , не могу удалить файл " + NamePart(slot.handOffFile));
      for (const std::string& line : handed.pages) {
        EngineSlot* owner = &slot;
        if (slot.number == 1) {
          const std::optional<std::string> real = CanonicalPath(line);
          for (EngineSlot& other : slots_) {
            if (real && IsInsideFolder(*real, other.temporaryFolder)) owner = &other;
          }
        }
        owner->pages.push_back(line);
        if (owner->image) owner->image->quietSince.reset();
      }
    }
  }

  // Why the slot may not take the page; empty when it may.
  std::string SlotRefusal(const EngineSlot& slot, const Recognition& recognition, const PageCheck& page) const {
    const std::optional<std::string> real = CanonicalPath(page.path);
    if (!real) return "не найдена";
    if (!IsInsideFolder(*real, slot.temporaryFolder)) {
      for (const EngineSlot& other : slots_) {
        if (IsInsideFolder(*real, other.temporaryFolder)) return "от другого файла в работе";
      }
      return "не из временной папки своей программы распознавания";
    }
    // Written before this image's engine started: a late page of the
    // slot's image before.
    if (recognition.marks->WrittenBefore(*real, slot.temporaryFolder)) return "пришла от прежнего файла";
    return {};
  }

  // One look at the slot's image: its engine, then its pages.
  void Advance(EngineSlot& slot) {
    Recognition& recognition = *slot.image;
    if (!recognition.engine) {
      std::optional<EngineOutcome> ended = recognition.run->Poll(frontEnd_);
      if (!ended) return;
      recognition.engine = std::move(*ended);
      recognition.waitStart = TickCount();
      if (ReportEngineNotFinished(frontEnd_, *recognition.engine, slot.batchFile)) {
        Finish(slot, recognition.image);
        return;
      }
    }
    const std::vector<std::string> pages = std::exchange(slot.pages, {});
    for (const std::string& line : pages) {
      PageCheck page = CheckPageOrigin(frontEnd_.CurrentSettings(), line);
      if (page.refusal.empty()) page.refusal = SlotRefusal(slot, recognition, page);
      if (page.refusal.empty()) {
        const HandOff end =
            ConvertAndStore(frontEnd_, recognition.image, page.path, hotFolder_, OthersInEngine(slot));
        EndWait(slot, {end, TickCount() - recognition.waitStart});
        return;
      }
      if (recognition.refused.insert(page.path).second) {
        frontEnd_.AddLog(RefusalLine(frontEnd_, page, recognition.image.path));
      }
    }
    const std::uint32_t waited = TickCount() - recognition.waitStart;
    if (frontEnd_.CurrentRun().stopRequested) {
      EndWait(slot, {HandOff::Stopped, waited});
    } else if (LimitReached(waited, limitSeconds_) || NothingMoreCanCome(recognition)) {
      EndWait(slot, {HandOff::NoPage, waited});
    }
  }

  // True once nothing of the engine runs and the grace has passed without
  // a hand-off.
  bool NothingMoreCanCome(Recognition& recognition) const {
    if (recognition.run->StillRunning()) {
      recognition.quietSince.reset();
      return false;
    }
    if (!recognition.quietSince) recognition.quietSince = TickCount();
    const std::int64_t limitMs = static_cast<std::int64_t>(limitSeconds_) * 1000;
    const std::int64_t graceMs = std::min<std::int64_t>(kEndedEngineGraceMs, std::max<std::int64_t>(limitMs, 0));
    return static_cast<std::int64_t>(TickCount() - *recognition.quietSince) >= graceMs;
  }

  void EndWait(EngineSlot& slot, const HandOffResult& result) {
    Recognition& recognition = *slot.image;
    // Whatever the engine left running could only hand a page to a later
    // image.
    if (result.end == HandOff::NoPage) recognition.run->EndLeftovers();
    ReportHandOff(frontEnd_, result, *recognition.engine, recognition.command, recognition.image.path);
    Finish(slot, recognition.image);
  }

  void Finish(EngineSlot& slot, const HandedImage& image) {
    const std::string imagePath = image.path;
    MarkHandled(frontEnd_, image);
    slot.image.reset();
    watch_.Forget(imagePath);
    // What happened in the folder meanwhile counts for the next image.
    watch_.ApplyNews();
  }

  // The image longest in the engine and how many are in it.
  void ShowStatus() {
    const Recognition* oldest = nullptr;
    for (const EngineSlot& slot : slots_) {
      if (slot.image && (!oldest || slot.image->startedAt - oldest->startedAt > 0x80000000u)) {
        oldest = slot.image.get();
      }
    }
    if (!oldest) return;
    const std::uint32_t seconds = (TickCount() - oldest->startedAt) / 1000;
    frontEnd_.SetStatus(std::to_string(seconds) + " жду распознавание файла." + oldest->image.path +
                        " (в работе файлов: " + std::to_string(InEngine()) + ")");
  }

  const Run& run_;
  FrontEnd& frontEnd_;
  std::string hotFolder_;
  HotFolderWatch& watch_;
  const int limitSeconds_;
  SystemFolderWatch handOffWatch_;
  std::vector<EngineSlot> slots_;
};

// Hands the images that are whole to the engine, in order; returns those
// that are still being written (or settling), for a later pass.
std::vector<std::string> HandleWholeImages(const Run& run, const std::string& folder,
                                           const std::vector<std::string>& images, HotFolderWatch& watch) {
  FrontEnd& frontEnd = run.frontEnd;
  // A single image goes alone, as with one slot: all cores are its own.
  if (const int slots = SlotsForPass(frontEnd.CurrentSettings()); slots > 1 && images.size() > 1) {
    SlotPass pass(run, folder, watch, slots);
    if (pass.Ready()) return pass.HandleWholeImages(images);
  }
  const int limitSeconds = frontEnd.CurrentSettings().limitSeconds;
  std::vector<std::string> notWhole;
  for (std::size_t at = 0; at < images.size(); ++at) {
    const std::string& imagePath = images[at];
    // Checked again at its turn: the image may have been handled already,
    // been written to while the image before it was handled, or gone.
    HandedImage image{imagePath, {}, {}};
    const bool there = IdentityOf(imagePath, image.file);
    if (there && frontEnd.CurrentRun().processedImages.Contains(imagePath, image.file)) continue;
    if (!watch.IsWhole(imagePath, SettleMs(frontEnd), TickCount())) {
      notWhole.push_back(imagePath);
      continue;
    }
    if (!there || !FileExists(imagePath)) continue;
    HandleImage(run, folder, std::move(image), limitSeconds);
    watch.Forget(imagePath);
    // What happened in the folder meanwhile counts for the next image.
    watch.ApplyNews();
    if (frontEnd.CurrentRun().stopRequested) {
      notWhole.insert(notWhole.end(), images.begin() + static_cast<std::ptrdiff_t>(at) + 1, images.end());
      return notWhole;
    }
    frontEnd.DispatchEvents();
  }
  return notWhole;
}

// One pass of the loop. The folder is listed only when the watch saw an
// image change (or lost track, or the rescan time has come); otherwise the
// pass looks only at the images of earlier listings that were not whole yet.
void LoopPass(const Run& run, const std::string& folder, HotFolderWatch& watch) {
  RemoveStaleHandOff(run.workspace);
  if (watch.Refresh(run.frontEnd, folder, TickCount())) {
    watch.Listed(ListImagesToHandle(run.frontEnd, folder, watch), TickCount());
  }
  if (watch.Waiting().empty()) return;
  const std::size_t waiting = watch.Waiting().size();
  {
    const std::vector<std::string> images = watch.Waiting();
    watch.KeepWaiting(HandleWholeImages(run, folder, images, watch));
  }
  // A large pass leaves its listing's memory with the process otherwise.
  if (waiting >= kLargePass) ReleaseFreeMemory();
}


// The run's hold on the program folder: two copies running there would share
// the hand-off and batch files and take each other's pages. A copy that
// finds the folder taken raises the error before its run starts.
void TakeProgramFolder(RunLock& lock, const Workspace& workspace) {
  const std::string& path = workspace.runLockFile;
  int holder = 0;
  std::string error;
  switch (lock.Take(path, holder, error)) {
    case RunLock::Result::Taken:
      return;
    case RunLock::Result::HeldElsewhere:
      throw RaisedError("Ошибка , в папке программы " + workspace.ownFilesFolder +
                        " уже работает другая копия" +
                        (holder > 0 ? " (процесс " + std::to_string(holder) + ")" : std::string()) +
                        ", этот запуск не начат");
    case RunLock::Result::Failed:
      throw RaisedError("Ошибка , не могу создать " + path + ": " + error);
  }
}

// A writer killed while it wrote (a text, the batch or the settings) leaves
// its temporary file behind; a run removes those whose writer is gone from
// the folders it writes in.
void RemoveLeftovers(const std::string& hotFolder, const Workspace& workspace) {
  std::vector<std::string> folders = {hotFolder, workspace.ownFilesFolder,
                                      FolderPart(workspace.handOffFile)};
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (folders[i].empty() || std::find(folders.begin(), folders.begin() + i, folders[i]) !=
                                  folders.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    RemoveLeftoverTemporaryFiles(folders[i]);
  }
}

// Holds the program folder for the run and enables the start buttons again
// when it ends, also through an error.
class RunGuard {
 public:
  RunGuard(FrontEnd& frontEnd, const Workspace& workspace) : frontEnd_(frontEnd) {
    TakeProgramFolder(lock_, workspace);
    RemoveLeftovers(frontEnd.CurrentSettings().hotFolder, workspace);
    frontEnd_.RunStarted();
    frontEnd_.CurrentRun().processedImages.Clear();
    frontEnd_.CurrentRun().pageFoldersNamed.clear();
    frontEnd_.CurrentRun().stopRequested = false;
  }
  ~RunGuard() { frontEnd_.RunFinished(); }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  RunLock lock_;
  FrontEnd& frontEnd_;
};

}  // namespace

void ScanHotFolder(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine,
                   const std::string& folder) {
  RemoveStaleHandOff(workspace);
  HotFolderWatch watch;
  watch.Refresh(frontEnd, folder, TickCount());
  const std::vector<std::string> images = ListImagesToHandle(frontEnd, folder, watch);

  // One pass takes the images listed now, each once it is whole: the pass
  // waits until no listed image is still being written (or settling).
  for (;;) {
    watch.ApplyNews();
    bool allWhole = true;
    for (const std::string& imagePath : images) {
      if (!watch.IsWhole(imagePath, SettleMs(frontEnd), TickCount()) && FileExists(imagePath)) {
        allWhole = false;
      }
    }
    if (allWhole) break;
    if (frontEnd.CurrentRun().stopRequested) return;
    frontEnd.DispatchEvents();
    watch.Pause(kWaitPollMs);
  }
  HandleWholeImages({frontEnd, workspace, engine}, folder, images, watch);
}

void WaitForFile(FrontEnd& frontEnd, const std::string& path, const std::string& message,
                 int limitSeconds, const std::function<bool()>& giveUp) {
  const std::uint32_t start = TickCount();
  // Wakes as soon as something changes beside the file, not only at the
  // next tick; the ticks still come for the status line and the window.
  const std::string folder = FolderPart(path);
  SystemFolderWatch watch(folder.empty() ? std::string(".") : folder);
  while (!FileExists(path)) {
    if (LimitReached(TickCount() - start, limitSeconds)) return;
    if (frontEnd.CurrentRun().stopRequested) return;
    if (giveUp && giveUp()) return;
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

namespace {

// An empty engine command would run an empty batch for every image, each
// then waiting for a page nothing writes: the run says so once and touches
// no image.
bool EngineCommandGiven(FrontEnd& frontEnd) {
  const std::string& command = frontEnd.CurrentSettings().engineCommand;
  if (command.find_first_not_of(" \t") != std::string::npos) return true;
  frontEnd.AddLog("Ошибка , программа распознавания не задана: команда (EditCmdFR) пуста, файлы не обработаны");
  return false;
}

}  // namespace

void RunOnce(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine) {
  RunGuard guard(frontEnd, workspace);
  if (!EngineCommandGiven(frontEnd)) return;
  ScanHotFolder(frontEnd, workspace, engine, frontEnd.CurrentSettings().hotFolder);
}

void RunLoop(FrontEnd& frontEnd, const Workspace& workspace, EngineRunner& engine) {
  RunGuard guard(frontEnd, workspace);
  if (!EngineCommandGiven(frontEnd)) return;
  HotFolderWatch watch;
  while (!frontEnd.CurrentRun().stopRequested) {
    // The folder is read anew for every pass: an edit takes effect at once.
    LoopPass({frontEnd, workspace, engine}, frontEnd.CurrentSettings().hotFolder, watch);
    frontEnd.DispatchEvents();
    // Wakes early when an image in the folder changes; no pause at all when
    // an image arrived during the pass.
    if (!watch.ImageNewsSinceRefresh()) watch.Pause(kLoopPauseMs);
  }
}

void RequestStop(FrontEnd& frontEnd) { frontEnd.CurrentRun().stopRequested = true; }

}  // namespace vornel
