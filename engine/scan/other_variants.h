#pragma once
// The reader for the image variants Leptonica refuses (tiled TIFF, BMP with
// bit-field masks, 16-bit or RLE-compressed BMP and the like): ImageMagick's
// library on Linux, the system's own codecs on Windows. Both decode in memory.

#include <string>
#include <vector>

#include "engine/scan/pix.h"

namespace vornel {

// Every page of the image in bytes, as 8-bit grey with transparency laid on
// white paper and the file's resolution (0 where it has none). False with a
// one-line reason.
bool ReadOtherVariants(const std::string& bytes, std::vector<PixPtr>& pages, std::string& error);

}  // namespace vornel
