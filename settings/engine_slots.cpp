/*
 * Decides how many images go into the engine at once, from the settings, the engine command and
 * the core count.
 */
#include "settings/engine_slots.h"

#include <algorithm>
#include <thread>

#include "settings/default_engine.h"

namespace vornel {

int EngineSlotCount(const Settings& settings) {
  if (settings.engineSlots > 0) return std::min(settings.engineSlots, kMostEngineSlots);
  if (!IsOwnEngineCommand(settings.engineCommand)) return 1;
  // A count of 0 (unknown) becomes 1 through the clamp.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMostEngineSlots);
}

}  // namespace vornel
