#pragma once
// The text of the "Помощь - Help" tab, UTF-8.

#include <string>

namespace vornel {

// The few words that differ between the systems the window runs on.
enum class HelpSystem { kFreedesktop, kWindows };

std::string HelpText(HelpSystem system);

}  // namespace vornel
