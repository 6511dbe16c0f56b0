#pragma once
// The user's default applications in "$XDG_CONFIG_HOME/mimeapps.list", the
// file that xdg-mime, GLib and KDE read first. Edited directly: the result is
// what "xdg-mime default" writes, and removing a default (which xdg-mime
// cannot do) lets the defaults of the system apply again.

#include <optional>
#include <string>

namespace vornel {

// The first application named for mimeType in [Default Applications].
std::optional<std::string> DefaultApplication(const std::string& listText, const std::string& mimeType);
// The list with desktopId as the only default for mimeType: the first entry
// for it is replaced, later ones go; without one it joins the group, and the
// group is added at the end when there is none. Other lines stay as they are.
std::string WithDefaultApplication(const std::string& listText, const std::string& mimeType,
                                   const std::string& desktopId);
// The list without any default for mimeType.
std::string WithoutDefaultApplication(const std::string& listText, const std::string& mimeType);

std::string UserMimeAppsPath();
// Reads the user's list; an absent file is an empty list.
bool ReadUserMimeApps(std::string& listText, std::string& error);
// Makes desktopId the user's default for mimeType, or removes the user's
// default when desktopId is empty. The file is replaced in one piece.
bool ChangeUserDefaultApplication(const std::string& mimeType, const std::string& desktopId,
                                  std::string& error);

}  // namespace vornel
