#pragma once
// FTYPE and ASSOC on this system, as two small commands beside the executable
// so that the association buttons' batch files stay one line each. A file
// type is a desktop entry named after it; the association of an extension is
// the user's default application for the extension's MIME type.

#include <string>
#include <vector>

namespace vornel {

// What a command prints and the exit code it ends with.
struct CommandReply {
  int exitCode = 0;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Both commands refuse to run, with this message, when HOME is unset and the
// system knows no home folder for the account: the user's files would land
// in the root folder. With HOME unset they use the account's home folder.
inline constexpr const char* kNoHomeFolder =
    "The account has no home folder: HOME is not set and the system gives none.";

// FTYPE with the arguments as the shell handed them over:
//   FTYPE                  lists the file types FTYPE made, "TYPE=COMMAND" each
//   FTYPE TYPE             prints "TYPE=COMMAND", or fails when TYPE has none
//   FTYPE TYPE=COMMAND...  writes TYPE's desktop entry; the word "%1" is
//                          where the opened file goes
//   FTYPE TYPE=            deletes TYPE's desktop entry when FTYPE made it
CommandReply FtypeCommand(const std::vector<std::string>& arguments);

// ASSOC with the arguments as the shell handed them over. The extensions
// known are ".htm" and ".html" (both text/html), in any letter case:
//   ASSOC                  prints ".htm=TYPE" when ".htm" has a default
//   ASSOC .htm             prints ".htm=TYPE", or fails with "File association
//                          not found for extension .htm"
//   ASSOC .htm=TYPE        makes TYPE.desktop the user's default for text/html
//   ASSOC .htm=htmlfile    (or an empty TYPE) removes the user's default, so
//                          that the system's default applies again
CommandReply AssocCommand(const std::vector<std::string>& arguments);

}  // namespace vornel
