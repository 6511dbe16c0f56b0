#pragma once
// Which images of the hot folder a pass takes, and in which order.

#include <cstdint>
#include <string>

#include "files/image_list.h"
#include "files/processed_images.h"
#include "pipeline/front_end.h"
#include "pipeline/hot_folder_watch.h"

namespace vornel {

// The images of the folder not handled yet in this run, in the order a pass
// takes them (ImageList's).
ImageList ListImagesToHandle(const ProcessedImageList& processed, const std::string& folder,
                             const HotFolderWatch& watch);

// The images that the watch's news named since the folder was last looked
// at, of those the ones not handled yet: what a pass must see when nothing
// else changed, found without listing the folder.
ImageList NamedImagesToHandle(const ProcessedImageList& processed, const std::string& folder,
                              const HotFolderWatch& watch);

// Brings the watch's waiting images up to date before a loop pass: the
// folder is listed when the watch says so, only the images its news named
// are looked at when that is all that changed, and nothing otherwise.
void LookForImages(FrontEnd& frontEnd, const ProcessedImageList& processed, const std::string& folder,
                   HotFolderWatch& watch);

}  // namespace vornel
