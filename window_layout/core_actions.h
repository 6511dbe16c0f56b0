#pragma once
// The window's actions bound to the core: the settings store, the
// run modes and the association commands.

#include "pipeline/workspace.h"
#include "window_layout/window_actions.h"

namespace vornel {

// Runs hand over pages through the workspace's files and run the real
// engine hidden.
WindowActions CoreWindowActions(Workspace workspace = ProgramWorkspace());

}  // namespace vornel
