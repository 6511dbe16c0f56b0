#pragma once
// Keeping the engine's result page with its pictures in a folder per image,
// and removing them from the engine's temporary folder. The pictures of a
// page are the image files in its folder that the page names, or whose names
// are the page's name followed by "_" or "." (FR12_1.png, FR12.1.png; not
// FR120.png, which belongs to another page).

#include <string>

#include "pipeline/front_end.h"

namespace vornel {

enum class ArchiveOutcome {
  Copied,           // the page and every picture reached the archive
  AlreadyArchived,  // the image's archive folder was there and is kept as it is
  Failed,           // the folder could not be made or a copy failed
};

// archivedPagePath is empty when the archive folder was not used, else the
// archived page path (also when a copy failed).
ArchiveOutcome ArchivePage(FrontEnd& frontEnd, const std::string& baseFolder,
                             const std::string& pagePath, const std::string& imagePath,
                             std::string& archivedPagePath);

// True when the page and all its companion pictures were deleted. Only the
// engine's own files go: nothing in hotFolder (where the run's images are)
// and none of the program's own files is deleted, whatever the engine's
// folder is.
bool RemoveEnginePage(FrontEnd& frontEnd, const std::string& pagePath, const std::string& hotFolder);

}  // namespace vornel
