/*
 * Finds the user's config and data folders. Each XDG variable wins when it is set and non-empty;
 * otherwise a folder under the account's home is used.
 */
#include "association/freedesktop/xdg_folders.h"

#include <cstdlib>

#include "platform/user_config.h"

namespace vornel {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes an empty string, so unset and empty are treated alike.
  return value ? value : "";
}

std::string VariableOr(const char* name, const std::string& fallback) {
  const std::string value = Variable(name);
  return value.empty() ? fallback : value;
}

}  // namespace

std::string HomeFolder() { return AccountHomeFolder(); }

std::string XdgConfigHome() { return VariableOr("XDG_CONFIG_HOME", HomeFolder() + "/.config"); }

std::string XdgDataHome() { return VariableOr("XDG_DATA_HOME", HomeFolder() + "/.local/share"); }

}  // namespace vornel
