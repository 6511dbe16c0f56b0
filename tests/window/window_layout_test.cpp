// The window as drawn, row by row of the layout table: every control sits
// in its parent where it was drawn, with its caption and hint, the tab
// controls open on their first sheet, and every control follows the window
// by its anchors when the window is resized.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/window_driver.h"

namespace vornel::test {
namespace {

// The tab sheets as drawn.
constexpr LayoutSize kSheetDesign{720, 635};

// Brings to the front every tab sheet that holds the control, so that it
// is on the screen and follows the window.
void ShowSheetsHolding(WindowDriver& window, const ControlLayout& row) {
  std::vector<const char*> sheets;
  for (const ControlLayout* up = &row; up && *up->parent; up = FindControlLayout(up->parent)) {
    if (up->kind == ControlKind::kTabSheet) sheets.push_back(up->name);
  }
  // The outer sheet first: an inner tab control is laid out once it shows.
  for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet) window.ShowSheet(*sheet);
}

bool HasCaption(ControlKind kind) {
  return kind == ControlKind::kGroupBox || kind == ControlKind::kLabel || kind == ControlKind::kCheckBox ||
         kind == ControlKind::kButton || kind == ControlKind::kTabSheet;
}

class WindowLayout : public testing::Test {
 protected:
  void SetUp() override { window_.Open(); }

  WindowDriver window_;
};

// Labels take the size of their text; a check box may grow right and the
// limit may move right, clear of its label, so that no caption is cut.
TEST_F(WindowLayout, ControlsSitWhereDrawnWithTheirCaptionsAndHints) {
  window_.SizeSheetsTo(kSheetDesign);
  for (const ControlLayout& row : MainWindowControls()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(window_.ParentOf(row.name), row.parent);
    EXPECT_EQ(window_.HintOf(row.name), row.hint);
    if (HasCaption(row.kind)) {
      EXPECT_EQ(window_.CaptionOf(row.name), row.caption);
    }
    if (row.placement != Placement::kAnchored) continue;
    ShowSheetsHolding(window_, row);
    const LayoutRect place = window_.PlaceOf(row.name);
    EXPECT_EQ(place.top, row.place.top);
    if (row.kind == ControlKind::kLabel) {
      EXPECT_EQ(place.left, row.place.left);
    } else if (row.options & kWidenToCaption) {
      EXPECT_EQ(place.left, row.place.left);
      EXPECT_EQ(place.height, row.place.height);
      EXPECT_GE(place.width, row.place.width);
    } else if (row.options & kClearOfLabelBefore) {
      EXPECT_GE(place.left, row.place.left);
      EXPECT_EQ(place.width, row.place.width);
      EXPECT_EQ(place.height, row.place.height);
    } else {
      EXPECT_EQ(place.left, row.place.left);
      EXPECT_EQ(place.width, row.place.width);
      EXPECT_EQ(place.height, row.place.height);
    }
  }
}

TEST_F(WindowLayout, TabControlsOpenOnTheirFirstSheet) {
  for (const ControlLayout& row : MainWindowControls()) {
    if (row.kind != ControlKind::kTabSheet || SheetIndex(row.name) != 0) continue;
    SCOPED_TRACE(row.name);
    EXPECT_EQ(window_.FrontSheet(row.parent), row.name);
  }
}

// How much a control's place changes when its parent grows by growth.
struct Change {
  int dx = 0;
  int dy = 0;
  int dw = 0;
  int dh = 0;
};

Change Follow(const ControlLayout& row, LayoutSize growth) {
  if (row.placement != Placement::kAnchored) return {0, 0, growth.width, growth.height};
  Change change;
  if (row.anchors & kAnchorRight) {
    (row.anchors & kAnchorLeft ? change.dw : change.dx) = growth.width;
  }
  if (row.anchors & kAnchorBottom) {
    (row.anchors & kAnchorTop ? change.dh : change.dy) = growth.height;
  }
  return change;
}

// How much the control named name grows when the tab sheets grow by
// sheetGrowth: the window's own controls grow with the sheets.
LayoutSize Growth(const char* name, LayoutSize sheetGrowth) {
  const ControlLayout* row = FindControlLayout(name);
  if (!row || !*row->parent) return sheetGrowth;
  const Change change = Follow(*row, Growth(row->parent, sheetGrowth));
  return {change.dw, change.dh};
}

TEST_F(WindowLayout, ControlsFollowTheWindowByTheirAnchorsWhenItIsResized) {
  // Small enough in height for a 1024 x 768 screen, which limits a window.
  for (const LayoutSize growth : {LayoutSize{150, 40}, LayoutSize{-40, -30}}) {
    SCOPED_TRACE(std::to_string(growth.width) + " x " + std::to_string(growth.height));
    window_.SizeSheetsTo(kSheetDesign);
    std::vector<LayoutRect> before;
    for (const ControlLayout& row : MainWindowControls()) {
      ShowSheetsHolding(window_, row);
      before.push_back(window_.PlaceOf(row.name));
    }
    window_.SizeSheetsTo({kSheetDesign.width + growth.width, kSheetDesign.height + growth.height});
    std::size_t i = 0;
    for (const ControlLayout& row : MainWindowControls()) {
      SCOPED_TRACE(row.name);
      ShowSheetsHolding(window_, row);
      const LayoutRect after = window_.PlaceOf(row.name);
      const Change change = Follow(row, Growth(row.parent, growth));
      const LayoutRect was = before[i++];
      EXPECT_EQ(after.left, was.left + change.dx);
      EXPECT_EQ(after.top, was.top + change.dy);
      EXPECT_EQ(after.width, was.width + change.dw);
      EXPECT_EQ(after.height, was.height + change.dh);
    }
  }
}

}  // namespace
}  // namespace vornel::test
