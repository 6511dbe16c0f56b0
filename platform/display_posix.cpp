/*
 * Reports a display reachable when any of three window-system variables is set and not empty.
 */
#include "platform/display.h"

#include <cstdlib>

namespace vornel {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace vornel
