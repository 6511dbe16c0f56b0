/*
 * Decides where the program's own files live and which paths name them. A file-local static holds
 * the redirected folder: OwnFilesFolder returns it, or the working folder when it is empty, and
 * OwnFilePath appends a name to that folder. IsOwnFile first matches the name against the fixed
 * names and the slot names, then compares the path's canonical folder with the canonical program,
 * own-files and current folders.
 */
#include "pipeline/own_files.h"

#include <optional>

#include "association/batch_lines.h"
#include "text/ascii.h"
#include "files/find_files.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/working_folder.h"
#include "settings/engine_slots.h"
#include "settings/settings_store.h"

namespace vornel {
namespace {

// A function-local static, made on first use and shared by every caller; empty means not
// redirected.
std::string& RedirectedFolder() {
  static std::string folder;
  return folder;
}

// "<stem><number><extension>", in any letter case, the number one of the
// slots 2 to slotsInUse as the program writes it: a slot's file.
bool IsSlotName(const std::string& name, const std::string& stem, const std::string& extension,
                int slotsInUse) {
  // At least one character must lie between stem and extension, so the bare stem plus extension is
  // left to the fixed names in IsOwnName.
  if (name.size() <= stem.size() + extension.size()) return false;
  if (!EqualIgnoringAsciiCase(name.substr(0, stem.size()), stem) ||
      !EqualIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension))
    return false;
  const std::string digits = name.substr(stem.size(), name.size() - stem.size() - extension.size());
  const int slot = EngineSlotOf(digits);
  // With slotsInUse 4, "flag3.TXT" gives digits "3" and slot 3, so it is a slot name; "Flag03.txt"
  // and "Flag1.txt" give 1 and are not.
  return slot > 1 && slot <= slotsInUse && std::to_string(slot) == digits;
}

bool IsOwnName(const std::string& name, int slotsInUse) {
  if (IsSlotName(name, "Flag", ".txt", slotsInUse) || IsSlotName(name, "FRCMD", ".bat", slotsInUse)) return true;
  for (const char* own :
       {kSettingsFileName, kCaptionFileName, kHandOffFileName, kEngineBatchFileName, kRunLockFileName,
        kEngineRecordFileName,        kFtypeBatch, kSaveAssocBatch, kApplyAssocBatch, kRestoreAssocBatch, kResetAssocBatch,
        kSavedAssociationFile, kAssocOutputFile}) {
    if (EqualIgnoringAsciiCase(name, own)) return true;
  }
  return false;
}

std::optional<std::string> FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  // A bare name has an empty folder part and resolves against "."; a folder that cannot be
  // resolved yields nullopt, and IsOwnFile then returns false.
  return CanonicalPath(folder.empty() ? std::string(".") : folder);
}

}  // namespace

std::string SlotHandOffFileName(int slot) {
  return slot <= 1 ? std::string(kHandOffFileName) : "Flag" + std::to_string(slot) + ".txt";
}

std::string SlotBatchFileName(int slot) {
  return slot <= 1 ? std::string(kEngineBatchFileName) : "FRCMD" + std::to_string(slot) + ".bat";
}

int EngineSlotOf(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() < '1' || value->front() > '9') return 1;
  int slot = 0;
  for (const char digit : *value) {
    if (digit < '0' || digit > '9') return 1;
    slot = slot * 10 + (digit - '0');
    // Returning as soon as the running value passes kMostEngineSlots keeps a long digit string
    // from overflowing the int.
    if (slot > kMostEngineSlots) return 1;
  }
  return slot;
}

std::string OwnFilesFolder() {
  return RedirectedFolder().empty() ? WorkingFolder() : RedirectedFolder();
}

void RedirectOwnFiles(const std::string& folder) { RedirectedFolder() = folder; }

std::string OwnFilePath(const std::string& name) { return OwnFilesFolder() + name; }

bool IsOwnFile(const std::string& path, int slotsInUse) {
  if (!IsOwnName(NamePart(path), slotsInUse)) return false;
  const std::optional<std::string> folder = FolderOf(path);
  if (!folder) return false;
  for (const std::string& ownFolder : {ProgramFolder(), OwnFilesFolder(), CurrentDirectory()}) {
    // An own folder that cannot be resolved gives nullopt, which never equals the page's resolved
    // folder.
    if (CanonicalPath(ownFolder) == folder) return true;
  }
  return false;
}

}  // namespace vornel
