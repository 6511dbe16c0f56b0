#pragma once
// The entry in the user's ~/.mailcap that lets a machine without a display
// open pages with a file type made by FTYPE. Without a display xdg-open does
// not look at the MIME defaults; it asks run-mailcap, which takes the first
// matching entry of ~/.mailcap. The entry carries a marker field
// (x-vornel-filetype) so that it can be found and removed again.

#include <optional>
#include <string>
#include <vector>

#include "association/freedesktop/desktop_entry.h"

namespace vornel {

// The mailcap line that views mimeType with the Exec arguments of fileType.
// run-mailcap hands over a file whose name holds shell characters as a
// temporary link; the line resolves that link so that the command gets the
// path it was asked to open. Every word is quoted for the shell and escaped
// for mailcap, so no folder name can change what runs. Empty when an
// argument cannot be written (a control character, or a byte run-mailcap
// uses internally).
std::optional<std::string> MailcapViewEntry(const std::string& mimeType, const std::string& fileType,
                                            const std::vector<ExecArgument>& arguments);

// The mailcap text with every marked entry for mimeType removed.
std::string WithoutMarkedEntries(const std::string& mailcapText, const std::string& mimeType);
// The mailcap text with entry as its first line and no other marked entry
// for mimeType.
std::string WithMarkedEntryFirst(const std::string& mailcapText, const std::string& mimeType,
                                 const std::string& entry);

// The file type named by the marked entry for mimeType; empty when none.
std::optional<std::string> MarkedEntryFileType(const std::string& mailcapText, const std::string& mimeType);

std::string UserMailcapPath();
// Reads the user's mailcap; an absent file is an empty text.
bool ReadUserMailcap(std::string& text, std::string& error);
// Puts entry first in the user's mailcap (replacing an older marked entry),
// or, with an empty entry, removes the marked entries for mimeType. A
// mailcap left empty is deleted.
bool ChangeUserMailcap(const std::string& mimeType, const std::string& entry, std::string& error);

// Makes the user's mailcap follow the file type now in force for mimeType:
// the marked entry runs fileType's Exec when FTYPE made fileType's desktop
// entry, and there is no marked entry otherwise (the system's own types are
// left to the system's mailcap).
bool FollowFileTypeInUserMailcap(const std::string& mimeType, const std::string& fileType,
                                 std::string& error);

}  // namespace vornel
