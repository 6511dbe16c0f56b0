#pragma once
// The native window's actions bound to the core: the settings store, the
// run modes and the association commands.

#include "ui_win32/window_actions.h"

namespace vornel {

WindowActions CoreWindowActions();

}  // namespace vornel
