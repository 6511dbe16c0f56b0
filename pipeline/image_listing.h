#pragma once
// Which images of the hot folder a pass takes, and in which order.

#include <string>
#include <vector>

#include "files/processed_images.h"
#include "pipeline/hot_folder_watch.h"

namespace vornel {

// The images of a listing in the order a pass takes them: grouped by
// extension in the list's order, and within a group in name order.
std::vector<std::string> ImagesToHandle(std::vector<std::string> listed);

// The images of the folder not handled yet in this run, in the order of
// the listing.
std::vector<std::string> ListImagesToHandle(const ProcessedImageList& processed, const std::string& folder,
                                            const HotFolderWatch& watch);

}  // namespace vornel
