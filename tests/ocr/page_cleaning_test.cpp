// The cleaning each scanned page gets, decided from cheap measures of the
// page: a clean page gets only the cheap steps (speckle and straightening),
// and each kind of damage a scanner leaves gets the step that repairs it. (That the repaired pages read well is
// shown by the accuracy tables of scan_test.cpp.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scan/page_cleaning.h"
#include "engine/scan/page_image.h"
#include "tests/ocr/ocr_fixture.h"

namespace vornel::test {
namespace {

const std::string kPage =
    "The quick brown fox jumps over the lazy dog.\n"
    "Invoice 2041 was paid on 14 March for 385 pounds.\n"
    "Every page is read into a plain text file.";

// Writes the plan's chosen steps as a space-led list in the fixed order enlarge, speckle,
// contrast, deskew, so that one string compares against a case's expected steps; a plan with only
// removeSpeckle and deskew set gives " speckle deskew", and a plan with none set gives the empty
// string.
std::string StepsOf(const CleaningPlan& plan) {
  std::string steps;
  if (plan.enlarge) steps += " enlarge";
  if (plan.removeSpeckle) steps += " speckle";
  if (plan.normaliseContrast) steps += " contrast";
  if (plan.deskew) steps += " deskew";
  return steps;
}

using OcrCleaning = OcrProgramFixture;

TEST_F(OcrCleaning, EachPageGetsTheStepsItsDamageNeedsAndACleanPageOnlyTheCheapOnes) {
  // Paper and ink are the colours convert paints as background and fill, dpi sets both the
  // rendering density and the border width, and steps is the expected output of StepsOf.
  struct Page {
    std::string name;
    std::string paper;
    std::string ink;
    int dpi;
    std::vector<std::string> degrade;  // convert's options applied to the rendered page
    std::string steps;
  };
  // Every case expects deskew; only the bilevel page loses speckle, contrast comes with off-white
  // paper, grey ink, uneven light or colour speckle, and enlarge only with the pages below 300
  // dpi.
  const std::vector<Page> pages = {
      {"clean", "white", "black", 300, {}, " speckle deskew"},
      {"clean JPEG", "white", "black", 300, {"-quality", "75"}, " speckle deskew"},
      {"bilevel", "white", "black", 300, {"-type", "Bilevel"}, " deskew"},
      {"skew 5 degrees", "white", "black", 300, {"-background", "white", "-rotate", "-5"}, " speckle deskew"},
      {"dark grey text on grey paper, colour speckle", "#a0a0a0", "#484848", 300,
       {"-type", "TrueColor", "-attenuate", "0.6", "+noise", "Impulse"}, " speckle contrast deskew"},
      {"speckle on white paper", "white", "black", 300, {"-attenuate", "0.5", "+noise", "Impulse"},
       " speckle deskew"},
      {"yellowed paper", "#e6d9a8", "#3a3020", 300, {"-type", "TrueColor"}, " speckle contrast deskew"},
      {"low contrast", "#c0c0c0", "#8a8a8a", 300, {}, " speckle contrast deskew"},
      {"grey ink on white", "white", "#808080", 300, {}, " speckle contrast deskew"},
      {"unevenly lit", "white", "black", 300,
       {"(", "+clone", "-sparse-color", "Barycentric", "0,0 white %[fx:w],0 gray60", ")", "-compose", "Multiply",
        "-composite"},
       " speckle contrast deskew"},
      {"150 dpi", "white", "black", 150, {}, " enlarge speckle deskew"},
      {"200 dpi, grey paper", "#d0d0d0", "#202020", 200, {}, " enlarge speckle contrast deskew"},
  };
  for (const auto& page : pages) {
    // Both files are reused by every case and overwritten on each pass.
    const std::string rendered = hot + "/rendered.png";
    const std::string image = hot + "/page.png";
    // The border is a fifth of an inch at the page's density: 300 dpi gives 60 pixels, 150 dpi
    // gives 30.
    std::vector<std::string> argv = {"convert", "-density", std::to_string(page.dpi), "-units", "PixelsPerInch",
                                     "-background", page.paper, "-fill", page.ink, "-font", "DejaVu-Sans",
                                     "-pointsize", "12", "label:" + kPage, "-bordercolor", page.paper, "-border",
                                     std::to_string(page.dpi / 5), "-alpha", "off", rendered};
    ASSERT_EQ(Run(argv).exitCode, 0) << page.name;
    // A second convert applies the case's degrade options to the clean render; with an empty list
    // it only writes the render again as page.png.
    argv = {"convert", rendered};
    argv.insert(argv.end(), page.degrade.begin(), page.degrade.end());
    argv.push_back(image);
    const CommandResult converted = Run(argv);
    ASSERT_EQ(converted.exitCode, 0) << page.name << ": " << converted.errors;

    ImageFormat format = ImageFormat::Unknown;
    std::vector<PixPtr> read;
    std::string error;
    // The page is read back through the program's own reader, which must give exactly one image.
    ASSERT_TRUE(ReadPageImages(image, format, read, error)) << error;
    ASSERT_EQ(read.size(), 1u);
    // The measures feed both the planner and the failure message, which prints paper, ink and
    // paperSpread so that a wrong plan shows the numbers behind it.
    const PageMeasures measures = MeasurePage(read[0].get());
    EXPECT_EQ(StepsOf(PlanCleaning(read[0].get(), measures)), page.steps)
        << page.name << ": paper " << measures.paper << ", ink " << measures.ink << ", paper spread "
        << measures.paperSpread;
  }
}

}  // namespace
}  // namespace vornel::test
