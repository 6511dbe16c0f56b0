#include "pipeline/own_files.h"

#include <optional>

#include "association/batch_lines.h"
#include "text/ascii.h"
#include "files/find_files.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/working_folder.h"
#include "settings/settings_store.h"

namespace vornel {
namespace {

std::string& RedirectedFolder() {
  static std::string folder;
  return folder;
}

bool IsOwnName(const std::string& name) {
  for (const char* own :
       {kSettingsFileName, kCaptionFileName, kHandOffFileName, kEngineBatchFileName, kRunLockFileName,
        kFtypeBatch, kSaveAssocBatch, kApplyAssocBatch, kRestoreAssocBatch, kResetAssocBatch,
        kSavedAssociationFile, kAssocOutputFile}) {
    if (EqualIgnoringAsciiCase(name, own)) return true;
  }
  return false;
}

std::optional<std::string> FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return CanonicalPath(folder.empty() ? std::string(".") : folder);
}

}  // namespace

std::string OwnFilesFolder() {
  return RedirectedFolder().empty() ? WorkingFolder() : RedirectedFolder();
}

void RedirectOwnFiles(const std::string& folder) { RedirectedFolder() = folder; }

std::string OwnFilePath(const std::string& name) { return OwnFilesFolder() + name; }

bool IsOwnFile(const std::string& path) {
  if (!IsOwnName(NamePart(path))) return false;
  const std::optional<std::string> folder = FolderOf(path);
  if (!folder) return false;
  for (const std::string& ownFolder : {ProgramFolder(), OwnFilesFolder(), CurrentDirectory()}) {
    if (CanonicalPath(ownFolder) == folder) return true;
  }
  return false;
}

}  // namespace vornel
