#include "settings/setting_bindings.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace vornel {
namespace {

const SettingBinding kBindings[] = {
    {"EditDirImg", "Text", &Settings::hotFolder},
    {"EditCmdFR", "Text", &Settings::engineCommand},
    {"EditPathSaveHtml", "Text", &Settings::archiveFolder},
    {"CheckBoxDelImg", "Checked", &Settings::deleteImages},
    {"CBoxSaveHtml", "Checked", &Settings::archivePages},
    {"CkBoxDivDir", "Checked", &Settings::archiveByFirstTwoLetters},
    {"CBoxTestDirPage", "Checked", &Settings::skipPagesAlreadyArchived},
    {"SpinEditMaxWait", "Value", &Settings::limitSeconds},
    {"EditDomain", "Text", &Settings::otherAccountDomain},
    {"EditUserName", "Text", &Settings::otherAccountUser},
    {"EditPassword", "Text", &Settings::otherAccountPassword},
    // Not a control of the window: how long an image without a known writer
    // must stay unchanged before it is taken. A time to wait is never
    // negative.
    {"ImageSettleSeconds", "", &Settings::imageSettleSeconds, 0},
    // Set by hand for engines that write their pages elsewhere.
    {.control = "EnginePageFolders", .property = "", .member = &Settings::enginePageFolders,
     .onlyWhenSet = true},
    // Set by hand: how many images are in the engine at once. Absent, the
    // default for the engine command holds (EngineSlotCount).
    {.control = "EngineSlots", .property = "", .member = &Settings::engineSlots, .lowest = 1,
     .highest = std::numeric_limits<int>::max(), .onlyWhenSet = true},
    // Set by hand: "UTF-8" writes every page's text in UTF-8.
    {.control = "TextEncoding", .property = "", .member = &Settings::textEncoding,
     .onlyWhenSet = true},
};

}  // namespace

std::span<const SettingBinding> SettingBindings() { return kBindings; }

std::string StoredKey(const SettingBinding& binding) {
  return ShownInWindow(binding) ? std::string(binding.control) + "." + binding.property
                                : std::string(binding.control);
}

const SettingBinding* FindSettingBinding(const std::string& control) {
  const auto found = std::find_if(std::begin(kBindings), std::end(kBindings),
                                  [&](const SettingBinding& b) {
                                    return ShownInWindow(b) && control == b.control;
                                  });
  return found == std::end(kBindings) ? nullptr : &*found;
}

}  // namespace vornel
