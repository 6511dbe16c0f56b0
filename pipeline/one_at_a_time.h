#pragma once
// One image in the engine at a time: its engine run, the wait for its page
// in the workspace's hand-off file, and its text. Used by the passes only.

#include <string>

#include "pipeline/image_steps.h"

namespace vornel::pipeline_detail {

// One recognition: engine run, hand-off, text. Whatever happens, the image
// counts as handled for this run, and an image that gave no text has one
// error line that says why.
void HandleImage(const Run& run, const std::string& hotFolder, HandedImage image, int limitSeconds);

}  // namespace vornel::pipeline_detail
