#pragma once
// Cleaning a scanned page before recognition, so that pages as they come
// from a scanner (grey or yellowed paper, speckle, low contrast, a slight
// skew, a low resolution) read as well as clean ones, and clean pages lose
// nothing.

#include "engine/scan/pix.h"

namespace vornel {

// Returns the cleaned page (1-bit pages only straightened, 8-bit grey pages
// also freed of speckle, evened and stretched to full contrast). Null when
// Leptonica runs out of memory.
PixPtr CleanPage(Pix* page);

}  // namespace vornel
