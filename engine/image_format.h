#pragma once
// Which of the hot folder's picture formats a file holds, told by its first
// bytes rather than by its name: the adapter checks that the image can be read
// before it starts the recogniser, and names the page's picture after what the
// file really is.

#include <string>
#include <string_view>

namespace vornel {

enum class ImageFormat { Unknown, Jpeg, Tiff, Png, Bmp };

// How many leading bytes DetectImageFormat needs at most.
inline constexpr std::size_t kImageSignatureBytes = 8;

inline ImageFormat DetectImageFormat(std::string_view head) {
  auto startsWith = [&](std::string_view signature) {
    return head.size() >= signature.size() && head.substr(0, signature.size()) == signature;
  };
  if (startsWith("\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (startsWith("\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (startsWith(std::string_view("II*\0", 4)) || startsWith(std::string_view("MM\0*", 4))) {
    return ImageFormat::Tiff;
  }
  // "BM" alone is too weak a sign (a text file may start with it); the file
  // size field and the reserved zeros behind it make it certain enough.
  if (startsWith("BM") && head.size() >= 10 && head.substr(6, 4) == std::string_view("\0\0\0\0", 4)) {
    return ImageFormat::Bmp;
  }
  return ImageFormat::Unknown;
}

// The extension the page's picture gets; one of the hot folder's four.
inline std::string PictureExtension(ImageFormat format) {
  switch (format) {
    case ImageFormat::Jpeg: return ".jpg";
    case ImageFormat::Tiff: return ".tif";
    case ImageFormat::Png: return ".png";
    case ImageFormat::Bmp: return ".bmp";
    case ImageFormat::Unknown: break;
  }
  return {};
}

}  // namespace vornel
