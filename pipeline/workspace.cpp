#include "pipeline/workspace.h"

#include "pipeline/own_files.h"

namespace vornel {

Workspace ProgramWorkspace() {
  return {OwnFilesFolder(), kHandOffFileName, OwnFilePath(kEngineBatchFileName),
          OwnFilePath(kRunLockFileName)};
}

Workspace WorkspaceIn(const std::string& folder) {
  return {folder, folder + kHandOffFileName, folder + kEngineBatchFileName, folder + kRunLockFileName};
}

}  // namespace vornel
