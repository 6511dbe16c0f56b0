#include "engine/scan/page_cleaning.h"

namespace vornel {
namespace {

// Scans below this resolution are enlarged to twice their size: Tesseract
// reads letters best when they are some 20 or more pixels high.
constexpr int kLowResolution = 250;

// Removes speckle: a 3 x 3 median takes out dots of a pixel or two, which
// is what paper and a scanner's sensor add, and keeps strokes that are wider.
PixPtr RemoveSpeckle(Pix* grey) { return PixPtr(pixMedianFilter(grey, 3, 3)); }

// Evens the paper (grey, yellowed or unevenly lit) to one light background,
// then stretches the darkest text to black and the paper to white.
PixPtr NormaliseContrast(Pix* grey) {
  PixPtr even(pixBackgroundNormSimple(grey, nullptr, nullptr));
  if (!even) return nullptr;
  // The darkest 0.5 % of the page is taken as the text's colour, so a few
  // stray black dots do not decide it.
  l_uint32 dark = 0;
  l_uint32 paper = 0;
  if (pixGetRankValue(even.get(), 1, 0.005f, &dark) != 0 || pixGetRankValue(even.get(), 1, 0.5f, &paper) != 0) {
    return even;
  }
  const int black = static_cast<int>(dark);
  const int white = static_cast<int>(paper);
  if (white - black < 8) return even;  // a blank page: nothing to stretch
  return PixPtr(pixGammaTRC(nullptr, even.get(), 1.0f, black, white));
}

}  // namespace

PixPtr CleanPage(Pix* page) {
  PixPtr work(pixClone(page));
  const int resolution = pixGetYRes(page);
  if (pixGetDepth(work.get()) == 8) {
    if (resolution > 0 && resolution < kLowResolution) {
      PixPtr larger(pixScaleGrayLI(work.get(), 2.0f, 2.0f));
      if (!larger) return nullptr;
      pixSetResolution(larger.get(), resolution * 2, resolution * 2);
      work = std::move(larger);
    }
    PixPtr smooth = RemoveSpeckle(work.get());
    if (!smooth) return nullptr;
    PixPtr normal = NormaliseContrast(smooth.get());
    if (!normal) return nullptr;
    work = std::move(normal);
  }
  // Straightens a skew the text lines show; a page without enough text to
  // tell keeps its position.
  PixPtr straight(pixDeskew(work.get(), 0));
  if (!straight) return work;
  pixCopyResolution(straight.get(), work.get());
  return straight;
}

}  // namespace vornel
