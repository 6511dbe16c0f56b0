#pragma once
// One image through the recogniser: every page read, cleaned where it
// needs it and recognised, the word table of each page in order. The engine
// does this in its own process, or a resident engine does it for it.

#include <string>
#include <vector>

#include "engine/image_format.h"
#include "engine/scan/page_cleaning.h"
#include "engine/scan/recogniser.h"

namespace vornel {

// Seconds spent in each part of the work, added up over images, for the
// benchmarks.
struct RecognitionTimes {
  double decoding = 0;
  CleaningTimes cleaning;
  double recognition = 0;
};

// Tesseract's word table ("tsv") of each page of the image, in order.
// False with a one-line reason naming the image when it cannot be read or
// recognised. times, when given, receives the time of each part.
bool RecogniseImage(Recogniser& recogniser, const std::string& image, ImageFormat& format,
                    std::vector<std::string>& pageTables, std::string& error, RecognitionTimes* times = nullptr);

}  // namespace vornel
