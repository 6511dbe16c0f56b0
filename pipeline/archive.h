#pragma once
// Keeping the engine's result page with its pictures in a folder per image,
// and removing them from the engine's temporary folder.

#include <string>

#include "settings/front_end.h"

namespace vornel {

// True when every copy succeeded. archivedPagePath is empty when the archive
// folder was not used, else the archived page path.
bool ArchiveResult(FrontEnd& frontEnd, const std::string& baseFolder, const std::string& pagePath,
                   const std::string& imagePath, std::string& archivedPagePath);

// True when the page and all its companion pictures were deleted.
bool CleanupTempResult(FrontEnd& frontEnd, const std::string& pagePath);

}  // namespace vornel
