#pragma once
// Which setting each window control shows and edits, and how "ops.txt"
// keeps it: one row per stored setting, in the order of the file's lines.
// The settings store, both windows and their tests read this one table.

#include <span>
#include <string>
#include <variant>

#include "settings/settings.h"

namespace vornel {

// The longest wait whose milliseconds still fit the 32 bits they are counted
// in: a longer one would wrap round to a negative limit.
inline constexpr int kLongestWaitSeconds = 2147483;

struct SettingBinding {
  // The control's object name; for a setting that has no control, the
  // stored key itself.
  const char* control;
  // The control's property the key names ("Text", "Checked", "Value"); ""
  // for a setting that has no control.
  const char* property;
  // A text is an edit's text, a flag a check box (stored 1 or 0), a number
  // a spin edit's value.
  std::variant<std::string Settings::*, bool Settings::*, int Settings::*> member;
  // A number outside this range keeps the default.
  int lowest = -kLongestWaitSeconds;
  int highest = kLongestWaitSeconds;
  // Left out of the file while empty (a number: while 0).
  bool onlyWhenSet = false;
};

// Every stored setting, in the order of the lines of "ops.txt".
std::span<const SettingBinding> SettingBindings();

// The key in "ops.txt": "<control>.<property>", or the setting's own name.
std::string StoredKey(const SettingBinding& binding);

// True for a setting that a window control shows.
inline bool ShownInWindow(const SettingBinding& binding) { return *binding.property != '\0'; }

// The binding of the control named control; nullptr when it shows no setting.
const SettingBinding* FindSettingBinding(const std::string& control);

}  // namespace vornel
