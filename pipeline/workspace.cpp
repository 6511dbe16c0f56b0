/*
 * Derives the workspace's file paths: slot 1 uses the workspace's own hand-off and batch files,
 * and later slots use a slot-specific name in the same folder.
 */
#include "pipeline/workspace.h"

#include "pipeline/own_files.h"
#include "platform/path_parts.h"

namespace vornel {

std::string SlotHandOffFile(const Workspace& workspace, int slot) {
  // A slot number of 0 or less is treated as slot 1.
  return slot <= 1 ? workspace.handOffFile : FolderPart(workspace.handOffFile) + SlotHandOffFileName(slot);
}

std::string SlotBatchFile(const Workspace& workspace, int slot) {
  return slot <= 1 ? workspace.engineBatchFile
                   : FolderPart(workspace.engineBatchFile) + SlotBatchFileName(slot);
}

Workspace ProgramWorkspace() {
  return {OwnFilesFolder(), kHandOffFileName, OwnFilePath(kEngineBatchFileName),
          OwnFilePath(kRunLockFileName)};
}

Workspace WorkspaceIn(const std::string& folder) {
  // folder must end in a separator, since the names are appended to it directly.
  return {folder, folder + kHandOffFileName, folder + kEngineBatchFileName, folder + kRunLockFileName};
}

}  // namespace vornel
