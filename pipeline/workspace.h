#pragma once
// Where a run keeps the program's own files and finds the hand-off. The
// pipeline is handed its workspace, so that a test can give each run a
// folder of its own.

#include <string>

namespace vornel {

struct Workspace {
  // The folder of the batch and lock files, with its trailing separator.
  std::string ownFilesFolder;
  // The hand-off file: the relay writes the path of the engine's page into it.
  std::string handOffFile;
  // The batch file that holds the engine command for the current image.
  std::string engineBatchFile;
  // Held for the whole run: two copies working in one folder would share
  // the hand-off and batch files and take each other's pages.
  std::string runLockFile;
};

// The hand-off and batch file of an engine slot (see SlotHandOffFileName):
// beside the workspace's own, which are slot 1's.
std::string SlotHandOffFile(const Workspace& workspace, int slot);
std::string SlotBatchFile(const Workspace& workspace, int slot);

// This copy's workspace: its own files in OwnFilesFolder(), the hand-off
// read from the current directory, where it meets the relay's when the
// program runs from its own folder.
Workspace ProgramWorkspace();

// Every file of the workspace in folder (with its trailing separator).
Workspace WorkspaceIn(const std::string& folder);

}  // namespace vornel
