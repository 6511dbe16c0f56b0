/*
 * Decodes in-memory image bytes with ImageMagick into Leptonica 8-bit grey pages, one page per
 * frame. Transparent frames are first laid on white paper. Each row is exported as intensity
 * bytes, and the frame's resolution is converted to dots per inch. ImageMagick is initialised once
 * per process, and its exceptions become a one-line reason.
 */
#include "engine/scan/other_variants.h"

#include <mutex>

#include <Magick++.h>

namespace vornel {
namespace {

// ImageMagick's message on one line, without its program name in front and
// its source location behind ("prog: reason `detail' @ error/file.c/...").
std::string MagickReason(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const std::size_t location = text.find(" @ ");
  if (location != std::string::npos) text.erase(location);
  const std::size_t program = text.find(": ");
  // Trace: "prog: reason `detail' @ error/file.c/..." loses " @ ..." and then "prog: ", which
  // leaves "reason `detail'". The prefix goes only when no space comes before ": ", so "cannot
  // read: x" stays whole.
  if (program != std::string::npos && text.find(' ') > program) text.erase(0, program + 2);
  return text;
}

int DotsPerInch(const Magick::Image& image) {
  double resolution = image.xResolution();
  // 118 pixels per centimetre gives 299.72, which rounds to 300.
  if (image.resolutionUnits() == MagickCore::PixelsPerCentimeterResolution) resolution *= 2.54;
  // Zero, negative or absurd values give 0, meaning no resolution.
  return resolution > 0 && resolution < 100000 ? static_cast<int>(resolution + 0.5) : 0;
}

}  // namespace

bool ReadOtherVariants(const std::string& bytes, std::vector<PixPtr>& pages, std::string& error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { Magick::InitializeMagick(nullptr); });
  try {
    std::vector<Magick::Image> frames;
    Magick::ReadOptions options;
    options.quiet(true);  // warnings about odd tags are no reason to refuse a page
    const Magick::Blob blob(bytes.data(), bytes.size());
    Magick::readImages(&frames, blob, options);
    if (frames.empty()) {
      error = "no picture in it";
      return false;
    }
    for (auto& frame : frames) {
      const std::size_t width = frame.columns();
      const std::size_t height = frame.rows();
      if (frame.matte()) {
        Magick::Image paper(Magick::Geometry(width, height), Magick::Color("white"));
        paper.composite(frame, 0, 0, Magick::OverCompositeOp);
        // The paper keeps the frame's resolution so DotsPerInch still finds it after the swap.
        paper.density(frame.density());
        paper.resolutionUnits(frame.resolutionUnits());
        frame = paper;
      }
      PixPtr page(pixCreate(static_cast<int>(width), static_cast<int>(height), 8));
      if (!page) {
        error = "it is too large";
        return false;
      }
      std::vector<unsigned char> row(width);
      const int wordsPerLine = pixGetWpl(page.get());
      for (std::size_t y = 0; y < height; ++y) {
        // One intensity byte per pixel is copied in, since Leptonica packs pixels into 32-bit
        // words.
        frame.write(0, static_cast<ssize_t>(y), width, 1, "I", Magick::CharPixel, row.data());
        l_uint32* line = pixGetData(page.get()) + y * wordsPerLine;
        for (std::size_t x = 0; x < width; ++x) SET_DATA_BYTE(line, x, row[x]);
      }
      const int dpi = DotsPerInch(frame);
      pixSetResolution(page.get(), dpi, dpi);
      pages.push_back(std::move(page));
    }
    return true;
  } catch (const Magick::Exception& e) {
    error = MagickReason(e.what());
    return false;
  }
}

}  // namespace vornel
