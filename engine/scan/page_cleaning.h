#pragma once
// Cleaning a scanned page before recognition, so that pages as they come
// from a scanner (grey or yellowed paper, speckle, low contrast, a slight
// skew, a low resolution) read as well as clean ones, and clean pages lose
// nothing. The costly steps are given only to the pages that cheap measures
// show need them: a clean page is only freed of speckle and straightened.

#include "engine/scan/pix.h"

namespace vornel {

enum class CleaningStep { Measure, Enlarge, RemoveSpeckle, NormaliseContrast, Deskew };
inline constexpr int kCleaningSteps = 5;
// A short name of the step, for the benchmarks.
const char* CleaningStepName(CleaningStep step);

// The steps a page gets, in this order.
struct CleaningPlan {
  bool enlarge = false;            // a grey page below 250 dpi, to twice its size
  bool removeSpeckle = false;      // every grey page: isolated dots a pixel or two wide
  bool normaliseContrast = false;  // paper not white, ink not black, or unevenly lit
  bool deskew = true;              // every page
};

// What the measures of a page found, for the plan and the benchmarks.
struct PageMeasures {
  int paper = 255;            // the median grey (most of a page is paper)
  int ink = 0;                // the grey that the darkest 0.5 % of the page reaches
  int paperSpread = 0;        // paper's grey between the lightest and darkest part of the page
};

// Measures a page on a sample of its pixels (a few milliseconds on a large
// page). Only 8-bit grey pages are measured; others give the defaults.
PageMeasures MeasurePage(Pix* page);
CleaningPlan PlanCleaning(Pix* page, const PageMeasures& measures);

// Seconds spent in each step (by CleaningStep), added up over pages.
struct CleaningTimes {
  double seconds[kCleaningSteps] = {};
};

// Returns the cleaned page (1-bit pages only straightened, 8-bit grey pages
// also freed of speckle, and evened and stretched to full contrast where
// they need it). Null when Leptonica runs out of memory. times, when given,
// receives the time of each step.
PixPtr CleanPage(Pix* page, CleaningTimes* times = nullptr);
// The same with the plan given: every step the plan names is applied.
PixPtr CleanPage(Pix* page, const CleaningPlan& plan, CleaningTimes* times = nullptr);

}  // namespace vornel
