#include "pipeline/archive.h"

#include <vector>

#include "files/find_files.h"
#include "files/text_files.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace vornel {
namespace {

const std::string kSeparator(1, kPathSeparator);

bool IsUtf8(const std::string& codePage) {
  std::string upper;
  for (char c : codePage) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper == "UTF-8" || upper == "UTF8";
}

// The first count characters of an 8-bit text. When the program's text is
// UTF-8 a character may take several bytes; cutting inside one would give a
// folder name that is not valid text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  if (!IsUtf8(AnsiCodePageName())) return text.substr(0, count);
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
  if (frontEnd.State().CkBoxDivDir) {
    return baseFolder + kSeparator + FirstCharacters(imageName, 2) + kSeparator + imageName;
  }
  return baseFolder + kSeparator + imageName;
}

// The pictures that belong to a page: image files whose names start with the
// page's base name, beside it.
std::vector<std::string> CompanionPictures(FrontEnd& frontEnd, const std::string& pagePath) {
  const std::string pageBase = WithoutExtension(pagePath);
  std::vector<std::string> pictures = FindImageList(pageBase, kImageExtensions);
  frontEnd.AddLog("  Path+MaskImg=" + pageBase);
  return pictures;
}

}  // namespace

bool ArchiveResult(FrontEnd& frontEnd, const std::string& baseFolder, const std::string& pagePath,
                   const std::string& imagePath, std::string& archivedPagePath) {
  archivedPagePath.clear();
  const std::string folder = ArchiveFolder(frontEnd, baseFolder, imagePath);

  if (frontEnd.State().CBoxTestDirPage && DirectoryExists(folder)) {
    frontEnd.AddLog("  Страница уже ранее была распознана не будет сохранена, т.к. существует " +
                    folder);
    return false;
  }
  if (!DirectoryExists(folder) && !CreateDirectories(folder)) {
    frontEnd.ShowMessage("Невозможно создать каталог - " + folder);
    return false;
  }

  const std::string pageTarget = folder + kSeparator + NamePart(pagePath);
  archivedPagePath = pageTarget;

  // Every copy is attempted even after a failure, so that as much of the
  // result as possible reaches the archive.
  bool allCopied = CopyFileOver(pagePath, pageTarget);
  frontEnd.AddLog(allCopied ? " Copy  " + pageTarget : " ОШИБКА не смог скопировать " + pageTarget);

  for (const std::string& picture : CompanionPictures(frontEnd, pagePath)) {
    if (CopyFileOver(picture, folder + kSeparator + NamePart(picture))) {
      frontEnd.AddLog("  Copy " + picture + " в " + folder);
    } else {
      frontEnd.AddLog("  ОШИБКА не скопировал " + picture + " в " + folder);
      allCopied = false;
    }
  }
  return allCopied;
}

bool CleanupTempResult(FrontEnd& frontEnd, const std::string& pagePath) {
  // As in the archive: a file that stays locked does not stop the others.
  bool allDeleted = DeleteFileRetry(pagePath);
  frontEnd.AddLog(allDeleted ? " Удалил " + pagePath : " ОШИБКА не удалил " + pagePath);

  for (const std::string& picture : CompanionPictures(frontEnd, pagePath)) {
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
