/*
 * Turns an image file into one Tesseract word table per page. ReadPageImages decodes every page
 * and sets format. Each page is then cleaned and recognised under its 1-based number. Any failure
 * stops at that page and leaves a reason that names the image.
 */
#include "engine/scan/image_recognition.h"

#include <chrono>

#include "engine/scan/page_image.h"

namespace vornel {
namespace {

using PartClock = std::chrono::steady_clock;

// Adds the seconds since start to total when total is given, then restarts start.
void AddSince(PartClock::time_point& start, double* total) {
  const auto now = PartClock::now();
  if (total) *total += std::chrono::duration<double>(now - start).count();
  start = now;
}

}  // namespace

bool RecogniseImage(Recogniser& recogniser, const std::string& image, ImageFormat& format,
                    std::vector<std::string>& pageTables, std::string& error, RecognitionTimes* times) {
  pageTables.clear();
  auto start = PartClock::now();
  std::vector<PixPtr> pages;
  if (!ReadPageImages(image, format, pages, error)) return false;
  AddSince(start, times ? &times->decoding : nullptr);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The recogniser and error messages count pages from 1, so the first page is page 1.
    const int pageNumber = static_cast<int>(i) + 1;
    PixPtr cleaned = CleanPage(pages[i].get(), times ? &times->cleaning : nullptr);
    if (!cleaned) {
      error = "not enough memory to clean page " + std::to_string(pageNumber) + " of \"" + image + "\"";
      return false;
    }
    pages[i].reset();  // a huge scan needs its memory back
    // Restarted after cleaning, whose time CleanPage adds itself, so recognition is timed alone.
    start = PartClock::now();
    std::string tsv;
    if (!recogniser.Recognise(cleaned.get(), pageNumber, tsv, error)) {
      error += " of \"" + image + "\"";
      return false;
    }
    AddSince(start, times ? &times->recognition : nullptr);
    // Tables are stored in page order.
    pageTables.push_back(std::move(tsv));
  }
  return true;
}

}  // namespace vornel
