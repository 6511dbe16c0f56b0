#pragma once
// The text of the "Помощь - Help" tab, UTF-8.

#include <string>

namespace vornel {

// The few words that differ between the systems the window runs on.
enum class HelpSystem { kFreedesktop, kWindows };

// The copy the help is for: where its own files are, and whether it is an
// installed one, whose files are in each user's own folder (then the engine
// cannot hand its pages over from another account).
struct HelpCopy {
  std::string workingFolder;
  bool installed = false;
};

std::string HelpText(HelpSystem system, const HelpCopy& copy);

}  // namespace vornel
