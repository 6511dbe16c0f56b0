#pragma once
// Pictures decoded by the system's own image codecs (on Windows the Windows
// Imaging Component), for the variants of the scan formats that a program's
// own image library does not read: 16-bit TIFF, BMP with bit-field masks,
// CMYK JPEG and the like. Linux has no such service: there the engine
// carries a library of its own for them.

#include <string>
#include <vector>

namespace vornel {

// One frame as 8-bit grey, transparency laid on white paper.
struct GreyPicture {
  int width = 0;
  int height = 0;
  int dotsPerInch = 0;                // 0 when the file tells none
  std::vector<unsigned char> pixels;  // width * height, rows top down
};

// Every frame of the picture in bytes, in order. False with the system's
// one-line reason when it cannot be decoded.
bool DecodeSystemPictures(const std::string& bytes, std::vector<GreyPicture>& frames, std::string& error);

}  // namespace vornel
