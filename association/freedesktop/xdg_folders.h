#pragma once
// The user's folders that the freedesktop.org MIME defaults and the mailcap
// live in, found the way xdg-utils finds them.

#include <string>

namespace vornel {

// $HOME, else the account's home folder as the system knows it, without a
// trailing separator; empty when the account has none.
std::string HomeFolder();
// $XDG_CONFIG_HOME, or HomeFolder()/.config when that is unset or empty.
std::string XdgConfigHome();
// $XDG_DATA_HOME, or HomeFolder()/.local/share when that is unset or empty.
std::string XdgDataHome();

}  // namespace vornel
