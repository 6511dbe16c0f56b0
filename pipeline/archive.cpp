#include "pipeline/archive.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "text/ascii.h"
#include "files/find_files.h"
#include "files/text_files.h"
#include "pipeline/own_files.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace vornel {
namespace {

const std::string kSeparator(1, kPathSeparator);

// The first count characters of a text. A character may take several bytes
// of UTF-8; cutting inside one would give a folder name that is not valid
// text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  std::size_t taken = 0;
  while (end < text.size() && taken < count) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++taken;
  }
  return text.substr(0, end);
}

// The folder of one image's archive: below the base folder, named after the
// image, optionally below a folder named after its first two characters.
std::string ArchiveFolder(FrontEnd& frontEnd, const std::string& baseFolder,
                          const std::string& imagePath) {
  const std::string imageName = WithoutExtension(NamePart(imagePath));
  if (frontEnd.CurrentSettings().archiveByFirstTwoLetters) {
    return baseFolder + kSeparator + FirstCharacters(imageName, 2) + kSeparator + imageName;
  }
  return baseFolder + kSeparator + imageName;
}

bool HasImageExtension(const std::string& name) {
  std::vector<std::string> extensions;
  SplitList(kImageExtensions, extensions);
  const std::string lower = ToLowerAscii(name);
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
    return !extension.empty() && lower.size() > extension.size() &&
           lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0;
  });
}

// The relative references of a page's src and href attributes: names of
// files beside it or below it, never a path that climbs out or an address.
std::vector<std::string> RelativeReferences(const std::string& html) {
  std::vector<std::string> references;
  const std::string lower = ToLowerAscii(html);
  for (const std::string attribute : {"src", "href"}) {
    for (std::size_t at = lower.find(attribute); at != std::string::npos;
         at = lower.find(attribute, at + 1)) {
      if (at > 0 && (std::isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '-'))
        continue;
      std::size_t i = at + attribute.size();
      while (i < html.size() && IsAsciiWhiteSpace(html[i])) ++i;
      if (i == html.size() || html[i] != '=') continue;
      ++i;
      while (i < html.size() && IsAsciiWhiteSpace(html[i])) ++i;
      if (i == html.size()) break;
      std::string value;
      if (html[i] == '"' || html[i] == '\'') {
        const auto end = html.find(html[i], i + 1);
        if (end == std::string::npos) continue;
        value = html.substr(i + 1, end - i - 1);
      } else {
        const auto end = html.find_first_of(" \t\r\n>", i);
        value = html.substr(i, end == std::string::npos ? std::string::npos : end - i);
      }
      value = value.substr(0, value.find_first_of("?#"));
      if (value.empty() || value[0] == '/' || value.find(':') != std::string::npos ||
          value.find("..") != std::string::npos || value.find('&') != std::string::npos)
        continue;
      references.push_back(value);
    }
  }
  return references;
}

// The pictures that belong to a page (see archive.h), each once.
std::vector<std::string> CompanionPictures(const std::string& pagePath) {
  const std::string pageBase = WithoutExtension(pagePath);
  std::vector<std::string> pictures;
  const std::optional<std::string> pageFolder = CanonicalPath(FolderPart(pagePath));
  if (!pageFolder) return pictures;
  auto add = [&](const std::string& path) {
    if (!HasImageExtension(NamePart(path)) || !IsRegularFile(path)) return;
    const std::optional<std::string> real = CanonicalPath(path);
    if (!real || !IsInsideFolder(*real, *pageFolder)) return;
    if (std::find(pictures.begin(), pictures.end(), path) == pictures.end()) pictures.push_back(path);
  };
  // A page named ".htm" has no name for its pictures to share.
  if (!NamePart(pageBase).empty()) {
    for (const char* joint : {"_", "."}) {
      for (const std::string& picture : FindImageList(pageBase + joint, kImageExtensions)) add(picture);
    }
  }
  std::string html;
  if (ReadWholeFile(pagePath, html)) {
    for (const std::string& reference : RelativeReferences(html)) add(FolderPart(pagePath) + reference);
  }
  return pictures;
}

// Clean-up leaves a file alone when it may be anything but the engine's:
// one in the hot folder (an image the run has yet to handle, or the user's)
// or one of the program's own files.
bool MayDelete(const std::string& path, const std::optional<std::string>& hotFolder) {
  if (IsOwnFile(path)) return false;
  const std::optional<std::string> folder = CanonicalPath(FolderPart(path));
  return folder && folder != hotFolder;
}

}  // namespace

ArchiveOutcome ArchivePage(FrontEnd& frontEnd, const std::string& baseFolder,
                             const std::string& pagePath, const std::string& imagePath,
                             std::string& archivedPagePath) {
  archivedPagePath.clear();
  const std::string folder = ArchiveFolder(frontEnd, baseFolder, imagePath);

  if (frontEnd.CurrentSettings().skipPagesAlreadyArchived && DirectoryExists(folder)) {
    frontEnd.AddLog("  Страница уже ранее была распознана не будет сохранена, т.к. существует " +
                    folder);
    return ArchiveOutcome::AlreadyArchived;
  }
  if (!DirectoryExists(folder) && !CreateDirectories(folder)) {
    frontEnd.ShowMessage("Невозможно создать каталог - " + folder);
    return ArchiveOutcome::Failed;
  }

  const std::string pageTarget = folder + kSeparator + NamePart(pagePath);
  archivedPagePath = pageTarget;

  // Every copy is attempted even after a failure, so that as much of the
  // result as possible reaches the archive.
  bool allCopied = CopyFileOver(pagePath, pageTarget);
  frontEnd.AddLog(allCopied ? " Copy  " + pageTarget : " ОШИБКА не смог скопировать " + pageTarget);

  frontEnd.AddLog("  Path+MaskImg=" + WithoutExtension(pagePath));
  for (const std::string& picture : CompanionPictures(pagePath)) {
    if (CopyFileOver(picture, folder + kSeparator + NamePart(picture))) {
      frontEnd.AddLog("  Copy " + picture + " в " + folder);
    } else {
      frontEnd.AddLog("  ОШИБКА не скопировал " + picture + " в " + folder);
      allCopied = false;
    }
  }
  return allCopied ? ArchiveOutcome::Copied : ArchiveOutcome::Failed;
}

bool RemoveEnginePage(FrontEnd& frontEnd, const std::string& pagePath, const std::string& hotFolder) {
  const std::optional<std::string> hot = CanonicalPath(hotFolder);
  // The pictures are found while the page that names them is still there.
  const std::vector<std::string> pictures = CompanionPictures(pagePath);

  // As in the archive: a file that stays locked does not stop the others.
  bool allDeleted = true;
  if (MayDelete(pagePath, hot)) {
    allDeleted = DeleteFileRetry(pagePath);
    frontEnd.AddLog(allDeleted ? " Удалил " + pagePath : " ОШИБКА не удалил " + pagePath);
  }
  frontEnd.AddLog("  Path+MaskImg=" + WithoutExtension(pagePath));
  for (const std::string& picture : pictures) {
    if (!MayDelete(picture, hot)) continue;
    if (DeleteFileRetry(picture)) {
      frontEnd.AddLog("  Удалил " + picture);
    } else {
      frontEnd.AddLog("  ОШИБКА не удалил " + picture);
      allDeleted = false;
    }
  }
  return allDeleted;
}

}  // namespace vornel
