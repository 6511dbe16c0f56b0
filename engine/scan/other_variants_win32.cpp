/*
 * Turns the grey pictures that the system decoders return into Leptonica 8-bit pages, one page per
 * frame. Each row of width bytes is copied into the page's word-packed line, and the decoder's
 * dots per inch is kept.
 */
#include "engine/scan/other_variants.h"

#include "platform/system_pictures.h"

namespace vornel {

bool ReadOtherVariants(const std::string& bytes, std::vector<PixPtr>& pages, std::string& error) {
  std::vector<GreyPicture> frames;
  if (!DecodeSystemPictures(bytes, frames, error)) return false;
  for (const GreyPicture& frame : frames) {
    PixPtr page(pixCreate(frame.width, frame.height, 8));
    // A null page from pixCreate is reported as too large.
    if (!page) {
      error = "it is too large";
      return false;
    }
    const int wordsPerLine = pixGetWpl(page.get());
    for (int y = 0; y < frame.height; ++y) {
      l_uint32* line = pixGetData(page.get()) + y * wordsPerLine;
      // Rows in pixels are packed exactly width bytes apart.
      const unsigned char* row = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
      for (int x = 0; x < frame.width; ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    pixSetResolution(page.get(), frame.dotsPerInch, frame.dotsPerInch);
    pages.push_back(std::move(page));
  }
  return true;
}

}  // namespace vornel
