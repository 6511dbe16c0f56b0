/*
 * SavedHtmFileType reads the ".htm" type saved in a folder, and OpenForTheUser opens a page with
 * that type through OpenWithFileType.
 */
#include "association/saved_association.h"

#include "association/batch_lines.h"
#include "files/text_files.h"
#include "platform/fs.h"

namespace vornel {

std::optional<std::string> SavedHtmFileType(const std::string& folder) {
  const std::string path = folder + kSavedAssociationFile;
  // A relay must not wait out the retries for a file that is not there.
  if (!FileExists(path)) return std::nullopt;
  // Line breaks are dropped, so the value runs to the text's end: ".htm=htmlfile\r\n" gives
  // "htmlfile".
  const std::string saved = ReplaceAll(LoadTextRetry(path), "\r\n", "");
  const auto eq = saved.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string fileType = saved.substr(eq + 1);
  while (!fileType.empty() && (fileType.back() == ' ' || fileType.back() == '\t')) fileType.pop_back();
  if (fileType.empty() || fileType.find(kHtmFileType) != std::string::npos) return std::nullopt;
  return fileType;
}

bool OpenForTheUser(const std::string& folder, const std::string& page) {
  const std::optional<std::string> fileType = SavedHtmFileType(folder);
  // No saved type gives false without trying to open anything.
  return fileType && OpenWithFileType(*fileType, page);
}

}  // namespace vornel
