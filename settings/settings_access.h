#pragma once
// The current settings and working state as the front end holds them. The
// settings store and the pipeline read and change them through this view at
// the moment of use, so edits made during a run take effect at the next read.

#include "settings/run_state.h"
#include "settings/settings.h"

namespace vornel {

class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  virtual Settings& CurrentSettings() = 0;
  virtual RunState& CurrentRun() = 0;
};

}  // namespace vornel
