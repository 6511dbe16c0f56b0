/*
 * Compacts the default process heap so Windows can decommit its free blocks.
 */
#include "platform/memory.h"

#include <windows.h>

namespace vornel {

void ReleaseFreeMemory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace vornel
