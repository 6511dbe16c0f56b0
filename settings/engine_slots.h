#pragma once
// How many images are in the engine at the same time.

#include "settings/settings.h"

namespace vornel {

// More engines than this at once would only crowd the machine.
inline constexpr int kMostEngineSlots = 64;

// "EngineSlots" of "ops.txt", at most kMostEngineSlots. Unset: the number of
// cores for the program's own engine (IsOwnEngineCommand), which bears a
// copy per core; 1 for any other engine, which may not bear two at once.
int EngineSlotCount(const Settings& settings);

}  // namespace vornel
