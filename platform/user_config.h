#pragma once
// The user's own configuration and state folders, and the secret files kept
// in the configuration folder. A secret file is readable and writable by its
// owner only; one that others could read or change is refused rather than
// trusted.

#include <string>
#include <vector>

namespace vornel {

// The account's home folder: $HOME when it is set and not empty, else the one
// the system's account database gives; empty when there is none.
std::string AccountHomeFolder();
// Sets HOME to AccountHomeFolder() when it is unset or empty, so that this
// process and the programs it starts agree on the home folder. False when
// the account has none.
bool ExportAccountHome();

// The user's freedesktop.org base folders (Linux): $XDG_CONFIG_HOME,
// $XDG_DATA_HOME and $XDG_STATE_HOME when they hold an absolute path (a
// relative one is ignored, as the base-folder rules ask), else
// "<home>/.config", "<home>/.local/share" and "<home>/.local/state" with the
// home of AccountHomeFolder(). No trailing separator. Nothing is created.
std::string XdgConfigHome();
std::string XdgDataHome();
std::string XdgStateHome();
// The system's freedesktop.org data folders after the user's: the absolute
// folders of $XDG_DATA_DIRS, else "/usr/local/share" and "/usr/share".
std::vector<std::string> XdgDataDirs();

// "$XDG_CONFIG_HOME/vornel/" or, when that is unset, empty or not absolute,
// "$HOME/.config/vornel/" (the account's home when HOME is unset). On
// Windows "%APPDATA%\vornel\", inside the user's own profile, whose access
// rules keep other users out (the mode checks below are Linux's). Trailing
// separator included. Nothing is created.
std::string UserConfigFolder();

// "$XDG_STATE_HOME/vornel/" or, when that is unset, empty or not absolute,
// "$HOME/.local/state/vornel/" (the account's home when HOME is unset).
// Trailing separator included. Nothing is created.
std::string UserStateFolder();

// The user's own documents folder, where a new user looks for files: on
// Windows the known folder "Documents" (its place in the registry may move
// it). Empty on Linux, whose installed copy keeps its default hot folder in
// its working folder, and when the system names none. No trailing
// separator. Nothing is created.
std::string UserDocumentsFolder();

// Creates folder with mode 0700 and its missing parents with the default
// mode; an existing folder is kept as it is. False with error when it cannot
// be made or is not a folder.
bool CreatePrivateFolder(const std::string& folder, std::string& error);

// Reads the secret file name from UserConfigFolder(). False when it is
// missing, cannot be read, is not a regular file, is not owned by the current
// user, or has a mode other than 0600; error then says why (never the
// content). A file of the user's that is 0600 but for read permission for
// others is made 0600 and read.
bool ReadUserSecret(const std::string& name, std::string& secret, std::string& error);

// Reads the secret file like ReadUserSecret; when it does not exist yet,
// creates the folder (mode 0700) and the file (mode 0600) holding fresh, and
// returns that. Two processes creating it at once agree on one content.
bool LoadOrCreateUserSecret(const std::string& name, const std::string& fresh,
                            std::string& secret, std::string& error);

}  // namespace vornel
