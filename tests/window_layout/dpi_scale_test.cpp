// The layout's pixels at other dots per inch: rounded to the nearest pixel,
// halves away from zero; whole rectangles by their edges, so that what
// touches at 96 dots per inch still touches; and the places of controls
// fitted to their captions at the dots per inch of the screen.
#include "window_layout/dpi_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "window_layout/main_window_layout.h"

namespace vornel {
namespace {

TEST(DpiScale, LengthsAreRoundedToTheNearestPixelHalvesAwayFromZero) {
  struct Case {
    int pixels;
    int dpi;
    int scaled;
  };
  const Case cases[] = {
      // 96 dots per inch is the layout as drawn.
      {0, 96, 0}, {1, 96, 1}, {11, 96, 11}, {728, 96, 728}, {-40, 96, -40},
      // 120: 1.25 times.
      {1, 120, 1}, {2, 120, 3}, {6, 120, 8}, {11, 120, 14}, {19, 120, 24}, {728, 120, 910},
      {682, 120, 853}, {-3, 120, -4},
      // 144: 1.5 times; every odd length ends on a half.
      {1, 144, 2}, {11, 144, 17}, {15, 144, 23}, {19, 144, 29}, {728, 144, 1092},
      {682, 144, 1023}, {-1, 144, -2}, {-30, 144, -45},
      // 192: twice.
      {1, 192, 2}, {11, 192, 22}, {728, 192, 1456}, {-7, 192, -14},
      // No overflow on the way.
      {30'000'000, 192, 60'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledPixels(c.pixels, c.dpi), c.scaled) << c.pixels << " px at " << c.dpi;
  }
  EXPECT_EQ(ScaledSize({728, 682}, 144).width, 1092);
  EXPECT_EQ(ScaledSize({728, 682}, 144).height, 1023);
}

// Rounded down, so that no caption grows more than its control.
TEST(DpiScale, FontHeightsAreRoundedDown) {
  struct Case {
    int pixels;
    int dpi;
    int scaled;
  };
  const Case cases[] = {
      {11, 96, 11}, {15, 96, 15}, {19, 96, 19},
      {11, 120, 13}, {15, 120, 18}, {19, 120, 23}, {8, 120, 10},
      {11, 144, 16}, {15, 144, 22}, {19, 144, 28}, {12, 144, 18},
      {11, 168, 19}, {11, 192, 22}, {19, 192, 38},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledFontPixels(c.pixels, c.dpi), c.scaled) << c.pixels << " px at " << c.dpi;
  }
}

TEST(DpiScale, RectanglesAreScaledByTheirEdges) {
  struct Case {
    LayoutRect drawn;
    int dpi;
    LayoutRect scaled;
  };
  const Case cases[] = {
      {{3, 16, 714, 21}, 96, {3, 16, 714, 21}},
      // Right edge 717 -> 1075.5 -> 1076, so 1071 wide from 5.
      {{3, 16, 714, 21}, 144, {5, 24, 1071, 32}},
      {{668, 16, 43, 21}, 120, {835, 20, 54, 26}},
      {{392, 48, 49, 22}, 192, {784, 96, 98, 44}},
      {{373, 0, 75, 0}, 144, {560, 0, 112, 0}},
  };
  for (const Case& c : cases) {
    const LayoutRect scaled = ScaledRect(c.drawn, c.dpi);
    SCOPED_TRACE(std::to_string(c.drawn.left) + "," + std::to_string(c.drawn.top) + " at " +
                 std::to_string(c.dpi));
    EXPECT_EQ(scaled.left, c.scaled.left);
    EXPECT_EQ(scaled.top, c.scaled.top);
    EXPECT_EQ(scaled.width, c.scaled.width);
    EXPECT_EQ(scaled.height, c.scaled.height);
  }
}

// The group boxes of the settings sheet are stacked without a gap; at any
// dots per inch each still starts where the one above it ends (scaling the
// top and the height each on its own leaves a pixel's gap or overlap).
TEST(DpiScale, StackedGroupBoxesStillTouch) {
  for (const int dpi : {96, 120, 144, 168, 192}) {
    const ControlLayout* above = nullptr;
    for (const ControlLayout& row : MainWindowControls()) {
      if (row.kind != ControlKind::kGroupBox || std::string(row.parent) != "TabSheetControl") continue;
      if (above) {
        const LayoutRect upper = ScaledRect(above->place, dpi);
        const LayoutRect lower = ScaledRect(row.place, dpi);
        EXPECT_EQ(upper.top + upper.height, lower.top) << above->name << " and " << row.name
                                                       << " at " << dpi;
      }
      above = &row;
    }
  }
}

// A control's place at the screen's dots per inch, fitted to its caption
// measured in the font of that screen.
TEST(DpiScale, PlacesFittedToCaptionsAreInPixelsOfTheScreen) {
  const ControlLayout& edit = *FindControlLayout("EditCmdFR");
  const ControlLayout& label = *FindControlLayout("LabelMaxWait");
  const ControlLayout& limit = *FindControlLayout("SpinEditMaxWait");
  const ControlLayout& checkBox = *FindControlLayout("CkBoxDivDir");
  struct Case {
    const char* what;
    const ControlLayout& control;
    int dpi;
    LayoutSize captionSize;
    int captionWidth;
    LayoutRect previous;
    LayoutRect fitted;
  };
  const Case cases[] = {
      {"an edit as drawn", edit, 96, {}, 0, {}, {3, 16, 714, 21}},
      {"an edit at 144", edit, 144, {}, 0, {}, {5, 24, 1071, 32}},
      {"a label takes its text's size", label, 144, {400, 20}, 0, {}, {24, 77, 400, 20}},
      {"a check box whose caption fits keeps its width", checkBox, 144, {}, 300, {},
       {629, 65, 417, 22}},
      {"a check box grows to its caption", checkBox, 144, {}, 500, {}, {629, 65, 500, 22}},
      {"the limit keeps its place clear of a short label", limit, 144, {}, 0,
       {24, 77, 400, 20}, {588, 72, 74, 33}},
      // 9 pixels between them: the 6 drawn, at 144.
      {"the limit moves clear of a long label", limit, 144, {}, 0, {24, 77, 600, 20},
       {633, 72, 74, 33}},
      {"the same at 96", limit, 96, {}, 0, {16, 51, 400, 13}, {422, 48, 49, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayoutRect fitted = FittedPlace(c.control, c.dpi, c.captionSize, c.captionWidth,
                                          c.previous.width ? &c.previous : nullptr);
    EXPECT_EQ(fitted.left, c.fitted.left);
    EXPECT_EQ(fitted.top, c.fitted.top);
    EXPECT_EQ(fitted.width, c.fitted.width);
    EXPECT_EQ(fitted.height, c.fitted.height);
  }
}

}  // namespace
}  // namespace vornel
