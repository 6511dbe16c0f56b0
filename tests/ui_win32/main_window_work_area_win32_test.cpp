// The native window on a screen whose work area (the screen without its
// taskbar) is smaller than the window drawn at the screen's dots per inch:
// 125 % on a 1366x768 laptop, 150 % on a 1920x1080 monitor (the fixtures'
// screens). It opens within the work area, the status line visible, every
// control of the settings where it can be reached, and the log and the last
// text take what room is left.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/ui_win32/window_test_support_win32.h"
#include "window_layout/main_window_layout.h"

namespace vornel::test {
namespace {

RECT ScreenRectOf(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  return place;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Shown(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

TEST(WindowOnASmallWorkArea, OpensWithinItWithEveryControlReachableAndTheStatusLineVisible) {
  NativeWindowUnderTest form;
  Win32MainWindow& window = form.Open();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const RECT outer = ScreenRectOf(window.Handle());
  const SIZE client = ClientSize(window.Handle());
  // The screen's taskbar leaves less than the drawn height and the frame
  // need.
  const long frame = (outer.bottom - outer.top) - client.cy;
  ASSERT_LT(work.bottom - work.top, monitor.rcMonitor.bottom - monitor.rcMonitor.top);
  ASSERT_LT(work.bottom - work.top, MainWindowLayout().clientSize.height * window.Dpi() / 96 + frame);

  EXPECT_TRUE(Inside(outer, work)) << Shown(outer) << " in " << Shown(work);

  // The status line at the bottom of the client area, on the screen.
  const RECT barPlace = PlaceInParent(form.Control("StatusBar"));
  EXPECT_EQ(barPlace.bottom, client.cy);
  EXPECT_GT(barPlace.bottom - barPlace.top, 0);
  EXPECT_TRUE(Inside(ScreenRectOf(form.Control("StatusBar")), work));

  // Every control of each sheet within its sheet, and so on the screen.
  const RECT sheet = ScreenRectOf(form.Control("TabSheetControl"));
  for (const ControlLayout& row : MainWindowControls()) {
    if (row.placement != Placement::kAnchored) continue;
    for (const ControlLayout* up = &row; up && *up->parent; up = FindControlLayout(up->parent)) {
      if (up->kind == ControlKind::kTabSheet) window.ShowSheet(up->name);
    }
    window.Controller().DispatchEvents();
    const RECT place = ScreenRectOf(form.Control(row.name));
    EXPECT_TRUE(Inside(place, sheet)) << row.name << " " << Shown(place) << " in " << Shown(sheet);
    EXPECT_TRUE(Inside(place, work)) << row.name << " " << Shown(place) << " in " << Shown(work);
  }

  // The log keeps room for a few lines below the controls above it; the
  // last text fills its sheet.
  const RECT control = ScreenRectOf(form.Control("GroupBoxControl"));
  const RECT log = ScreenRectOf(form.Control("MLog"));
  EXPECT_GE(log.top, control.bottom);
  EXPECT_GE(log.bottom - log.top, 3 * PixelHeightOf(window.FontOf("MLog")));
  window.ShowSheet("TabSheetWebB");
  window.ShowSheet("TabSheetTxt");
  window.Controller().DispatchEvents();
  const RECT lastText = ScreenRectOf(form.Control("MemoLastTxt"));
  EXPECT_TRUE(Inside(lastText, work)) << Shown(lastText);
  EXPECT_GT(lastText.bottom - lastText.top, (work.bottom - work.top) / 2);
}

}  // namespace
}  // namespace vornel::test
