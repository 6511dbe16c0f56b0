#include "platform/display.h"

namespace vornel {

// A Windows program always has a desktop to draw on.
bool DisplayAvailable() { return true; }

}  // namespace vornel
