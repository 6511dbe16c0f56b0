#pragma once
// The user's folders that the freedesktop.org MIME defaults and the mailcap
// live in, found the way xdg-utils finds them.

#include <string>

namespace vornel {

// $HOME, without a trailing separator; empty when unset.
std::string HomeFolder();
// $XDG_CONFIG_HOME, or $HOME/.config when that is unset or empty.
std::string XdgConfigHome();
// $XDG_DATA_HOME, or $HOME/.local/share when that is unset or empty.
std::string XdgDataHome();

}  // namespace vornel
