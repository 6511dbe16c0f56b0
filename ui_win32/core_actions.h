#pragma once
// The native window's actions bound to the core.

#include "ui_win32/window_actions.h"

namespace vornel {

// Settings loaded from and saved to "ops.txt" by the settings store. The
// run modes and the association commands join as they build for Windows.
WindowActions CoreWindowActions();

}  // namespace vornel
