#pragma once
// Whether a window can be shown at all.

#include <string>

namespace vornel {

// True when the window system can be reached: on Linux an X display or a
// Wayland display is named (or Qt is told which platform to use, such as
// "offscreen"); on Windows always.
bool DisplayAvailable();

}  // namespace vornel
