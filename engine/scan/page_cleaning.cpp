#include "engine/scan/page_cleaning.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vornel {
namespace {

// Scans below this resolution are enlarged to twice their size: Tesseract
// reads letters best when they are some 20 or more pixels high.
constexpr int kLowResolution = 250;

// A page whose paper is this light or lighter, whose ink is this dark or
// darker, and whose paper is even to within this much, reads as it is:
// evening and stretching it changes nothing Tesseract's own thresholding
// would not find.
constexpr int kWhitePaper = 225;
constexpr int kBlackInk = 64;
constexpr int kEvenPaper = 24;
// The measures look at every second pixel of every second row, and at the
// paper of a grid of parts of the page.
constexpr int kSampleStep = 2;
constexpr int kGrid = 4;

using StepClock = std::chrono::steady_clock;

// Adds the time since start to the step's time; restarts the clock.
void Took(CleaningTimes* times, CleaningStep step, StepClock::time_point& start) {
  const auto now = StepClock::now();
  if (times) times->seconds[static_cast<int>(step)] += std::chrono::duration<double>(now - start).count();
  start = now;
}

// The grey at which a histogram's count from the dark end reaches rank.
int GreyAtRank(const std::array<std::uint32_t, 256>& histogram, std::uint64_t total, double rank) {
  const auto wanted = static_cast<std::uint64_t>(rank * static_cast<double>(total));
  std::uint64_t seen = 0;
  for (int grey = 0; grey < 256; ++grey) {
    seen += histogram[grey];
    if (seen > wanted) return grey;
  }
  return 255;
}

std::uint8_t MedianOfThree(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Removes speckle: a 3 x 3 median takes out dots of a pixel or two, which
// is what paper and a scanner's sensor add, and keeps strokes that are wider.
// It also trims the soft edge of letters, which helps Tesseract tell small
// marks such as the dots of "ё". The median of nine is the median of the
// three columns' lowest maximum, middle median and highest minimum once
// each column of three is sorted; the rows and columns at the page's edge
// are repeated outward. (Leptonica's rank filter gives the same pixels at
// many times the cost.)
PixPtr RemoveSpeckle(Pix* grey) {
  const int width = pixGetWidth(grey);
  const int height = pixGetHeight(grey);
  PixPtr out(pixCreate(width, height, 8));
  if (!out) return nullptr;
  pixCopyResolution(out.get(), grey);
  const l_uint32* in = pixGetData(grey);
  const int inWords = pixGetWpl(grey);
  l_uint32* target = pixGetData(out.get());
  const int outWords = pixGetWpl(out.get());
  // Sorted columns of the three rows around the current one, with the edge
  // column repeated on both sides.
  std::vector<std::uint8_t> low(static_cast<std::size_t>(width) + 2);
  std::vector<std::uint8_t> middle(low.size());
  std::vector<std::uint8_t> high(low.size());
  for (int y = 0; y < height; ++y) {
    const l_uint32* above = in + static_cast<std::ptrdiff_t>(std::max(y - 1, 0)) * inWords;
    const l_uint32* line = in + static_cast<std::ptrdiff_t>(y) * inWords;
    const l_uint32* below = in + static_cast<std::ptrdiff_t>(std::min(y + 1, height - 1)) * inWords;
    for (int x = 0; x < width; ++x) {
      std::uint8_t a = static_cast<std::uint8_t>(GET_DATA_BYTE(above, x));
      std::uint8_t b = static_cast<std::uint8_t>(GET_DATA_BYTE(line, x));
      std::uint8_t c = static_cast<std::uint8_t>(GET_DATA_BYTE(below, x));
      if (a > b) std::swap(a, b);
      if (b > c) std::swap(b, c);
      if (a > b) std::swap(a, b);
      low[x + 1] = a;
      middle[x + 1] = b;
      high[x + 1] = c;
    }
    low[0] = low[1];
    middle[0] = middle[1];
    high[0] = high[1];
    low[width + 1] = low[width];
    middle[width + 1] = middle[width];
    high[width + 1] = high[width];
    l_uint32* outLine = target + static_cast<std::ptrdiff_t>(y) * outWords;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t lowest = std::max({low[x], low[x + 1], low[x + 2]});
      const std::uint8_t mid = MedianOfThree(middle[x], middle[x + 1], middle[x + 2]);
      const std::uint8_t highest = std::min({high[x], high[x + 1], high[x + 2]});
      SET_DATA_BYTE(outLine, x, MedianOfThree(lowest, mid, highest));
    }
  }
  return out;
}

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

const char* CleaningStepName(CleaningStep step) {
  switch (step) {
    case CleaningStep::Measure: return "measure";
    case CleaningStep::Enlarge: return "enlarge";
    case CleaningStep::RemoveSpeckle: return "speckle";
    case CleaningStep::NormaliseContrast: return "contrast";
    case CleaningStep::Deskew: return "deskew";
  }
  return "?";
}

PageMeasures MeasurePage(Pix* page) {
  PageMeasures measures;
  if (pixGetDepth(page) != 8 || pixGetColormap(page)) return measures;
  const int width = pixGetWidth(page);
  const int height = pixGetHeight(page);
  if (width < 1 || height < 1) return measures;
  const l_uint32* data = pixGetData(page);
  const int wordsPerLine = pixGetWpl(page);
  std::array<std::uint32_t, 256> histogram{};
  std::array<std::array<std::uint32_t, 256>, kGrid * kGrid> parts{};
  std::uint64_t sampled = 0;
  for (int y = 0; y < height; y += kSampleStep) {
    const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
    auto* partRow = &parts[static_cast<std::size_t>(y * kGrid / height) * kGrid];
    for (int x = 0; x < width; x += kSampleStep) {
      const int grey = GET_DATA_BYTE(line, x);
      ++histogram[grey];
      ++partRow[x * kGrid / width][grey];
      ++sampled;
    }
  }
  if (sampled == 0) return measures;
  measures.paper = GreyAtRank(histogram, sampled, 0.5);
  measures.ink = GreyAtRank(histogram, sampled, 0.005);
  int lightestPaper = 0;
  int darkestPaper = 255;
  for (const auto& part : parts) {
    std::uint64_t count = 0;
    for (const std::uint32_t n : part) count += n;
    if (count == 0) continue;
    const int paper = GreyAtRank(part, count, 0.5);
    lightestPaper = std::max(lightestPaper, paper);
    darkestPaper = std::min(darkestPaper, paper);
  }
  measures.paperSpread = std::max(0, lightestPaper - darkestPaper);
  return measures;
}

CleaningPlan PlanCleaning(Pix* page, const PageMeasures& measures) {
  CleaningPlan plan;
  if (pixGetDepth(page) != 8) return plan;  // a bilevel scan is only straightened
  const int resolution = pixGetYRes(page);
  plan.enlarge = resolution > 0 && resolution < kLowResolution;
  plan.removeSpeckle = true;  // cheap, and every grey page reads better for it
  plan.normaliseContrast =
      measures.paper < kWhitePaper || measures.ink > kBlackInk || measures.paperSpread > kEvenPaper;
  return plan;
}

PixPtr CleanPage(Pix* page, CleaningTimes* times) {
  auto start = StepClock::now();
  const CleaningPlan plan = PlanCleaning(page, MeasurePage(page));
  Took(times, CleaningStep::Measure, start);
  return CleanPage(page, plan, times);
}

PixPtr CleanPage(Pix* page, const CleaningPlan& plan, CleaningTimes* times) {
  auto start = StepClock::now();
  PixPtr work(pixClone(page));
  const bool grey = pixGetDepth(work.get()) == 8;
  const int resolution = pixGetYRes(page);
  if (grey && plan.enlarge && resolution > 0) {
    PixPtr larger(pixScaleGrayLI(work.get(), 2.0f, 2.0f));
    if (!larger) return nullptr;
    pixSetResolution(larger.get(), resolution * 2, resolution * 2);
    work = std::move(larger);
    Took(times, CleaningStep::Enlarge, start);
  }
  if (grey && plan.removeSpeckle) {
    PixPtr smooth = RemoveSpeckle(work.get());
    if (!smooth) return nullptr;
    work = std::move(smooth);
    Took(times, CleaningStep::RemoveSpeckle, start);
  }
  if (grey && plan.normaliseContrast) {
    PixPtr normal = NormaliseContrast(work.get());
    if (!normal) return nullptr;
    work = std::move(normal);
    Took(times, CleaningStep::NormaliseContrast, start);
  }
  if (!plan.deskew) return work;
  // Straightens a skew the text lines show; a page without enough text to
  // tell keeps its position.
  PixPtr straight(pixDeskew(work.get(), 0));
  Took(times, CleaningStep::Deskew, start);
  if (!straight) return work;
  pixCopyResolution(straight.get(), work.get());
  return straight;
}

}  // namespace vornel
