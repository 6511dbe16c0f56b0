#pragma once
// Reads every page of a scanned image (JPEG, TIFF, PNG or BMP) as Leptonica
// pictures, the form the recogniser and the cleaning take. Leptonica, which
// Tesseract itself reads with, comes first; what it cannot read (tiled TIFF,
// BMP with bit-field masks, 16-bit or RLE-compressed BMP and the like) is
// decoded in memory by the other reader (engine/scan/other_variants.h).
// Nothing is written to disk.

#include <string>
#include <vector>

#include "engine/image_format.h"
#include "engine/scan/pix.h"

namespace vornel {

// The pages of the image, in order. Each page is 1-bit (a bilevel scan) or
// 8-bit grey; transparency is laid on white paper. Resolutions are kept where
// the file has them (0 where it has none); format tells the file's format.
// False with a one-line reason naming the file when it is not a whole image
// of the four formats.
bool ReadPageImages(const std::string& path, ImageFormat& format, std::vector<PixPtr>& pages, std::string& error);

}  // namespace vornel
