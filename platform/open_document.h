#pragma once
// Opening a document through the system, as a user's double click would:
// on Linux xdg-open, which picks the application from the MIME defaults on a
// desktop and from the user's mailcap without a display; on Windows the
// shell (ShellExecuteEx), which follows the file type's association.

#include <string>
#include <vector>

namespace vornel {

// How long OpenDocument waits for the opener by default.
inline constexpr unsigned kOpenDocumentWaitMs = 20000;

// Runs "xdg-open path" (no shell: the path is one argument), or asks the
// Windows shell to open path, and waits up to limitMs for what it started. True when it ended successfully, or when it is still
// running at the limit: an opener that runs the application in the
// foreground keeps running as long as the application does, and it is then
// left to run on its own (never a zombie). False when it could not be
// started or ended with a failure.
bool OpenDocument(const std::string& path, unsigned limitMs = kOpenDocumentWaitMs);

// Opens path with the "open" command of the file type fileType (a class of
// the registry: ShellExecuteEx with that class), not waiting for it. Windows
// only: here file types are desktop entries, opened through StartDetached.
bool OpenDocumentAs(const std::string& fileType, const std::string& path);

// Starts argv[0] (looked up on PATH) with the arguments as given, in a
// session of its own, and does not wait for it. False when it could not be
// started.
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace vornel
