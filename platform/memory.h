#pragma once
// Memory given back to the system.

namespace vornel {

// Returns the memory freed by the program to the system where the allocator
// keeps it: after a pass over a million images the memory of its listing
// would otherwise stay with the process while it rests.
void ReleaseFreeMemory();

}  // namespace vornel
