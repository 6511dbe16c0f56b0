// The native window on a screen of 144 dots per inch (a Wine prefix whose
// "LogPixels" says so): it opens 1.5 times its size at 96 with fonts 1.5
// times as high, every control where it was drawn times 1.5, and no caption
// cut.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>

#include "tests/ui_win32/window_test_support_win32.h"

namespace vornel::test {
namespace {

class At144Dpi : public testing::Test {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(screenDpi, 144) << "this prefix's screen";
    form_.Open();
  }

  NativeWindowUnderTest form_;
};

TEST_F(At144Dpi, WindowOpensOneAndAHalfTimesAsLargeWithFontsToMatch) {
  EXPECT_EQ(form_.window().Dpi(), 144);
  const SIZE client = ClientSize(form_.window().Handle());
  // 728 x 682 at 96.
  EXPECT_NEAR(client.cx, 1092, 1);
  EXPECT_NEAR(client.cy, 1023, 1);
  const RECT bar = PlaceInParent(form_.Control("StatusBar"));
  EXPECT_NEAR(bar.bottom - bar.top, 28.5, 1);
  EXPECT_EQ(bar.bottom, client.cy);
  // 11, 15 and 19 pixels at 96, times 1.5 rounded down.
  EXPECT_EQ(PixelHeightOf(form_.window().FontOf("EditCmdFR")), 16);
  EXPECT_EQ(PixelHeightOf(form_.window().FontOf("MemoHelp")), 22);
  EXPECT_EQ(PixelHeightOf(form_.window().FontOf("ButtonExit")), 28);
}

TEST_F(At144Dpi, EveryControlSitsWhereDrawnTimesOneAndAHalfWithItsCaptionWhole) {
  const auto off = PlacesOffTheDrawing(form_, 144);
  EXPECT_TRUE(off.empty()) << Joined(off);
  const auto cut = CutCaptions(form_);
  EXPECT_TRUE(cut.empty()) << Joined(cut);
}

}  // namespace
}  // namespace vornel::test
