// The native window on a screen of 144 dots per inch (a Wine prefix whose
// "LogPixels" says so) of 1920x1080 with a taskbar: it opens 1.5 times as
// wide as at 96 and as high as the work area lets it (1.5 times its height
// would not fit), with fonts 1.5 times as high; sized 1.5 times its drawn
// size, every control is where it was drawn times 1.5, and no caption is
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
  // 728 x 682 at 96: as wide times 1.5; 1023 high and the frame are more
  // than the work area's 1040.
  EXPECT_NEAR(client.cx, 1092, 1);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT outer{};
  GetWindowRect(form_.window().Handle(), &outer);
  EXPECT_EQ(outer.bottom - outer.top, work.bottom - work.top);
  EXPECT_LT(client.cy, 1023);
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
