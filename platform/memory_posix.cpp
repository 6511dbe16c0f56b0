/*
 * Gives free malloc memory back to the system; pad 0 keeps no slack.
 */
#include "platform/memory.h"

#include <malloc.h>

namespace vornel {

void ReleaseFreeMemory() { malloc_trim(0); }

}  // namespace vornel
