#include "pipeline/image_steps.h"

#include <algorithm>
#include <cstdio>

#include "files/find_files.h"
#include "files/text_files.h"
#include "pipeline/archive.h"
#include "pipeline/engine_command.h"
#include "pipeline/html_to_text.h"
#include "pipeline/own_files.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "settings/engine_slots.h"

namespace vornel::pipeline_detail {
namespace {

std::string NoTextLine(const std::string& imagePath) {
  return "Ошибка , страница не дала текста для " + imagePath;
}

// True when the text holds more than blanks and line breaks.
bool HasText(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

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

}  // namespace

bool LimitReached(std::uint32_t elapsedMs, int limitSeconds) {
  const auto limitMs = static_cast<std::int32_t>(static_cast<std::int64_t>(limitSeconds) * 1000);
  return static_cast<std::int64_t>(elapsedMs) >= static_cast<std::int64_t>(limitMs);
}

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

void RemoveStaleHandOff(const Workspace& workspace) {
  if (FileExists(workspace.handOffFile)) DeleteFileRetry(workspace.handOffFile);
}

bool PagesCanBeProven(const Settings& settings) {
  const bool ownPageFolders = settings.enginePageFolders.find_first_not_of("; \t") != std::string::npos;
  return !ownPageFolders && settings.otherAccountUser.empty();
}

PageCheck JudgeHandedPage(const Settings& settings, const HandedPage& handed, const PageProof& proof) {
  std::string real;
  PageCheck page = ResolveHandedPage(handed.path, real);
  if (!page.refusal.empty()) return page;
  const auto anotherRun = [&](const auto& belongs) {
    return std::any_of(proof.others.begin(), proof.others.end(),
                       [&](const EngineRunIdentity* other) { return other && belongs(*other); });
  };
  // Handed by another engine run: one in the engine now, or one before.
  if (!handed.token.empty() && handed.token != proof.own.token) {
    page.refusal = anotherRun([&](const EngineRunIdentity& other) { return other.token == handed.token; })
                       ? "от другого файла в работе"
                       : "пришла от прежнего файла";
    return page;
  }
  // In the folder made for this engine run alone: whatever its time.
  if (!proof.own.folder.empty() && IsInsideFolder(real, proof.own.folder)) return page;
  if (!proof.own.folder.empty() && handed.token.empty()) {
    if (anotherRun([&](const EngineRunIdentity& other) {
          return !other.folder.empty() && IsInsideFolder(real, other.folder);
        })) {
      page.refusal = "от другого файла в работе";
      return page;
    }
    if (!proof.runFolder.empty() && IsInsideFolder(real, proof.runFolder)) {
      page.refusal = "пришла от прежнего файла";
      return page;
    }
  }
  // Handed by this engine run from elsewhere, or by an engine that writes
  // into folders of its own: it must lie in the engine's folders, and be
  // written after the engine started.
  page = CheckPageOrigin(settings, handed.path);
  if (!page.refusal.empty()) return page;
  if (!proof.own.folder.empty() && handed.token.empty()) {
    // In the temporary folder, but not in the one this engine run was given.
    page.refusal = "не из временной папки своей программы распознавания";
    return page;
  }
  if (proof.marks && proof.marks->WrittenBefore(real, page.engineFolder)) {
    // The late hand-off of an earlier image, or an old page.
    page.refusal = "пришла от прежнего файла";
  }
  return page;
}

bool IsUsersPage(const HandedPage& handed, const PageCheck& page) {
  return handed.token.empty() && !page.outsideFolder.empty();
}

std::string RefusalLine(RunMemory& memory, const PageCheck& page, const std::string& imagePath) {
  std::string line = "Ошибка , страница " + Printable(page.path) + " " + page.refusal +
                     ", жду страницу для " + imagePath;
  if (!page.outsideFolder.empty() &&
      memory.pageFoldersNamed.insert(page.outsideFolder).second) {
    line += " (чтобы принимать страницы из папки " + Printable(page.outsideFolder) +
            ", добавьте её в EnginePageFolders в ops.txt)";
  }
  return line;
}

bool SameName(const std::string& a, const std::string& b) {
  return FileNamesIgnoreCase() ? UpperCase(a) == UpperCase(b) : a == b;
}

HandOff ConvertAndStore(FrontEnd& frontEnd, RunMemory& memory, const HandedImage& image, const std::string& pagePath,
                        const std::string& hotFolder, const std::vector<std::string>& othersInFlight,
                        const std::optional<ConversionDeadline>& deadline) {
  const std::string& imagePath = image.path;
  std::string archivedPagePath;
  bool archiveFailed = false;
  if (frontEnd.CurrentSettings().archivePages) {
    archiveFailed = ArchivePage(frontEnd, frontEnd.CurrentSettings().archiveFolder, pagePath,
                                  imagePath, archivedPagePath) == ArchiveOutcome::Failed;
  }

  std::optional<std::string> converted;
  {
    // Empty also when the page stayed locked through every retry. Gone
    // before the text is saved and read back: a long page is held once.
    const std::string html = LoadPageRetry(pagePath);
    converted = deadline ? ShowAndConvertPage(frontEnd, html, *deadline) : ShowAndConvertPage(frontEnd, html);
  }
  if (!converted) {
    frontEnd.AddLog("Ошибка , страница для " + Printable(imagePath) + " не переведена в текст за " +
                    std::to_string(deadline->limitMs / 1000) + " с: файл не удалён, страница оставлена " +
                    Printable(pagePath));
    return HandOff::Reported;
  }
  const std::string text = std::move(*converted);
  frontEnd.SetLastText(text);

  // The folder may have been moved away and another made under its name, or
  // a scan saved over the image, while the engine ran: the text stays in
  // the page, and the image (or the new scan) stays where it is.
  if (const std::string why = WhyNotStillThere(image); !why.empty()) {
    frontEnd.AddLog("Ошибка , " + why + " во время распознавания " + Printable(imagePath) +
                    ": текст не записан, ничего не удалено, страница оставлена " + Printable(pagePath));
    return HandOff::Reported;
  }
  const std::string textPath = TextPathOf(memory.processedImages, othersInFlight, image);
  const std::string stem = textPath.substr(0, textPath.size() - 4);
  const TextEncoding encoding = TextEncodingNamed(frontEnd.CurrentSettings().textEncoding);
  std::size_t replaced = 0;
  if (!SavePageTextRetry(text, textPath, encoding, replaced)) {
    // The page and its pictures stay in the engine's folder for a later
    // look; the image is tried again later, and the line is not repeated.
    if (!memory.textNotWritten.count(imagePath)) frontEnd.AddLog("Ошибка , не могу сохранить " + stem);
    return HandOff::NotWritten;
  }
  if (replaced > 0) {
    frontEnd.AddLog("в " + Printable(textPath) + " знаков, которых нет в кодовой странице ANSI, заменено на \"?\": " +
                    std::to_string(replaced) + " (TextEncoding=UTF-8 в ops.txt пишет тексты в UTF-8)");
  }
  // Read back before anything is deleted: only a text that is whole on
  // disk may stand for the image.
  if (!HoldsSavedText(textPath, text, encoding)) {
    frontEnd.AddLog("Ошибка , " + Printable(textPath) + " не содержит весь текст страницы: файл " +
                    Printable(imagePath) + " не удалён");
    return HandOff::Reported;
  }
  if (frontEnd.CurrentSettings().archivePages && !archivedPagePath.empty()) {
    SavePageTextRetry(text, archivedPagePath + ".txt", encoding, replaced);
  }
  // Without text there is nothing worth losing the image for: it stays, and
  // the next run tries it again.
  const bool gaveText = HasText(text);
  if (archiveFailed) {
    // The archive lacks part of the result: the only whole copy stays where
    // the engine wrote it, and the image with it.
    frontEnd.AddLog("Ошибка , архив не полон: страница с рисунками оставлена в " + pagePath +
                    ", файл " + imagePath + " не удалён");
    if (!gaveText) frontEnd.AddLog(NoTextLine(imagePath));
    return HandOff::Reported;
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

std::optional<std::string> PrepareEngine(FrontEnd& frontEnd, const std::string& imagePath,
                                         const std::string& batchPath) {
  const std::string textPath = WithoutExtension(imagePath) + ".txt";
  const std::optional<std::string> command =
      BuildEngineCommand(frontEnd.CurrentSettings().engineCommand, imagePath);
  if (IsOwnFile(textPath, EngineSlotCount(frontEnd.CurrentSettings()))) {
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

bool ReportEngineNotFinished(FrontEnd& frontEnd, const EngineOutcome& engine, const std::string& batchPath,
                             const std::string& imagePath, int limitSeconds) {
  if (engine.end == EngineEnd::Finished) return false;
  if (engine.end == EngineEnd::Killed) {
    frontEnd.AddLog("Ошибка , программа распознавания файла " + Printable(imagePath) + " работала дольше " +
                    std::to_string(limitSeconds) + " с и завершена, файл не удалён");
    return true;
  }
  frontEnd.AddLog("Ошибка , не могу запустить " + batchPath);
  // The line above stays the same whatever happened; why a start failed
  // goes on a line of its own.
  if (engine.end == EngineEnd::NotStarted) {
    frontEnd.AddLog(engine.startError.empty() ? "причина: система её не сообщила"
                                              : "причина: " + engine.startError);
  }
  return true;
}

void ReportHandOff(FrontEnd& frontEnd, const HandOffResult& result, const EngineOutcome& engine,
                   const std::string& command, const std::string& imagePath) {
  const bool engineFailed = engine.exitStatus && *engine.exitStatus != 0;
  if (result.end == HandOff::NoText) {
    frontEnd.AddLog(NoTextLine(imagePath));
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

void ReportStopped(FrontEnd& frontEnd, EngineRun& engine, const std::string& imagePath) {
  if (!frontEnd.CurrentRun().endEnginesAtStop) return;
  engine.EndLeftovers();
  frontEnd.AddLog("Ошибка , работа остановлена: программа распознавания файла " + Printable(imagePath) +
                  " завершена, файл не удалён");
}

namespace {

constexpr std::uint32_t kFirstRetryMs = 5000;
constexpr std::uint32_t kLongestRetryMs = 300000;

}  // namespace

bool WaitsForRetry(const RunMemory& memory, const std::string& imagePath) {
  const auto& waiting = memory.textNotWritten;
  const auto found = waiting.find(imagePath);
  return found != waiting.end() && static_cast<std::int32_t>(TickCount() - found->second.dueTick) < 0;
}

void MarkHandled(FrontEnd& frontEnd, RunMemory& memory, const HandedImage& image, HandOff end) {
  const std::string& imagePath = image.path;
  auto& waiting = memory.textNotWritten;
  if (end == HandOff::NotWritten) {
    const auto found = waiting.find(imagePath);
    const bool first = found == waiting.end();
    TextRetry& retry = waiting[imagePath];
    retry.waitMs = first ? kFirstRetryMs : std::min(kLongestRetryMs, retry.waitMs * 2);
    retry.dueTick = TickCount() + retry.waitMs;
    if (!first) return;
  } else {
    waiting.erase(imagePath);
  }
  const std::string handled = "обработан файл " + Printable(imagePath);
  frontEnd.SetStatus(handled);
  frontEnd.AddLog(handled);
  // Handled is the file handed over; one put in its place differs from it
  // and is a new image. Deleted (or moved away), the image is kept as a
  // name with no file: any scan saved under it later is new whatever number
  // the system gives it, and the name still tells that a text was written.
  if (end == HandOff::NotWritten) return;
  FileIdentity handledFile = image.file;
  if (!FileExists(imagePath)) handledFile = {image.file.volume, 0, ProcessedImageList::kNoFile};
  memory.processedImages.Add(imagePath, handledFile);
}

unsigned SettleMs(FrontEnd& frontEnd) {
  return static_cast<unsigned>(std::max(0, frontEnd.CurrentSettings().imageSettleSeconds)) * 1000u;
}

Turn TurnOf(FrontEnd& frontEnd, const RunMemory& memory, HotFolderWatch& watch, HandedImage& image) {
  const bool there = IdentityOf(image.path, image.file);
  if (there && memory.processedImages.Contains(image.path, image.file)) return Turn::Skip;
  // Looked at again at every pass until its next try.
  if (WaitsForRetry(memory, image.path)) return Turn::NotWhole;
  if (!watch.IsWhole(image.path, SettleMs(frontEnd), TickCount())) return Turn::NotWhole;
  if (!there || !FileExists(image.path)) return Turn::Skip;
  return Turn::Take;
}

}  // namespace vornel::pipeline_detail
