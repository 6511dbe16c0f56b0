#include "engine/scan/page_image.h"

#include "engine/image_format.h"
#include "engine/scan/other_variants.h"
#include "platform/fs.h"

namespace vornel {
namespace {

// Leptonica's messages would go to standard error beside the engine's own.
void Quiet(const char*) {}

// A JPEG whose end marker is missing was cut short; the JPEG reader would
// fill the missing rows with grey and carry on.
bool JpegIsWhole(const std::string& bytes) {
  std::size_t end = bytes.size();
  // Some writers pad the file behind the marker.
  while (end > 0 && (bytes[end - 1] == '\0' || bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
  return end >= 4 && bytes[end - 2] == '\xFF' && bytes[end - 1] == '\xD9';
}

// A PNG ends with its IEND chunk (a few writers pad behind it); without it
// the file was cut short, and libpng would say so on standard error.
bool PngIsWhole(const std::string& bytes) {
  static const std::string kEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  constexpr std::size_t kPadding = 1024;
  const std::size_t end = bytes.rfind(kEnd);
  return end != std::string::npos && bytes.size() - end <= kEnd.size() + kPadding;
}

// One page as 1-bit or 8-bit grey, transparency laid on white paper.
PixPtr ToGreyOrBilevel(Pix* source) {
  PixPtr page;
  if (pixGetDepth(source) == 1 && !pixGetColormap(source)) return PixPtr(pixClone(source));
  if (pixGetDepth(source) == 16) return PixPtr(pixConvert16To8(source, L_MS_BYTE));
  if (pixGetDepth(source) == 32 && pixGetSpp(source) == 4) {
    PixPtr onPaper(pixAlphaBlendUniform(source, 0xffffff00));
    if (!onPaper) return nullptr;
    return PixPtr(pixConvertTo8(onPaper.get(), 0));
  }
  return PixPtr(pixConvertTo8(source, 0));
}

bool ReadWithLeptonica(const std::string& bytes, ImageFormat format, std::vector<PixPtr>& pages) {
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  std::vector<PixPtr> read;
  if (format == ImageFormat::Tiff) {
    Pixa* pixa = pixaReadMemMultipageTiff(data, bytes.size());
    if (!pixa) return false;
    const int count = pixaGetCount(pixa);
    for (int i = 0; i < count; ++i) read.emplace_back(pixaGetPix(pixa, i, L_CLONE));
    pixaDestroy(&pixa);
  } else {
    read.emplace_back(pixReadMem(data, bytes.size()));
  }
  if (read.empty()) return false;
  for (const auto& pix : read) {
    if (!pix) return false;
    PixPtr page = ToGreyOrBilevel(pix.get());
    if (!page) return false;
    pixCopyResolution(page.get(), pix.get());
    pages.push_back(std::move(page));
  }
  return true;
}

}  // namespace

bool ReadPageImages(const std::string& path, ImageFormat& format, std::vector<PixPtr>& pages, std::string& error) {
  pages.clear();
  std::string bytes;
  std::string reason;
  if (!ReadFileBytes(path, bytes, reason)) {
    error = "cannot read image \"" + path + "\": " + reason;
    return false;
  }
  format = DetectImageFormat(bytes.substr(0, kImageSignatureBytes + 2));
  if (format == ImageFormat::Unknown) {
    error = "cannot read image \"" + path + "\": not a JPEG, TIFF, PNG or BMP picture";
    return false;
  }
  if (format == ImageFormat::Jpeg && !JpegIsWhole(bytes)) {
    error = "cannot read image \"" + path + "\": the JPEG picture is cut short";
    return false;
  }
  if (format == ImageFormat::Png && !PngIsWhole(bytes)) {
    error = "cannot read image \"" + path + "\": the PNG picture is cut short";
    return false;
  }
  // A variant Leptonica refuses goes on to the other reader without a word.
  setMsgSeverity(L_SEVERITY_NONE);
  leptSetStderrHandler(Quiet);
  if (ReadWithLeptonica(bytes, format, pages)) return true;
  pages.clear();
  if (ReadOtherVariants(bytes, pages, reason)) return true;
  pages.clear();
  error = "cannot read image \"" + path + "\": " + reason;
  return false;
}

}  // namespace vornel
