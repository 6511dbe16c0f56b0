#pragma once
// The application ".htm" had before button (3): the association saved in
// "OldAssosHtm.txt" by button (2). The relay opens with it the pages that
// are not the engine's, so that the user's own pages still open while the
// program owns ".htm".

#include <optional>
#include <string>

namespace vornel {

// The file type saved in folder's "OldAssosHtm.txt" (folder with its
// trailing separator): the part after "=" of ".htm=TYPE". Empty when nothing
// is saved, or when what is saved is this program's own type.
std::optional<std::string> SavedHtmFileType(const std::string& folder);

// Opens path with the application of fileType and does not wait for it. On
// Windows the shell's "open" of that file type; here the file type's desktop
// entry (user's, then the system's). False when it could not be started.
bool OpenWithFileType(const std::string& fileType, const std::string& path);

// Opens a page of the user's with the application saved in folder's
// "OldAssosHtm.txt"; false when none is saved or it could not be started.
bool OpenForTheUser(const std::string& folder, const std::string& page);

}  // namespace vornel
