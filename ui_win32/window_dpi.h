#pragma once
// The dots per inch a window is drawn at, and the system's measures at a
// given dots per inch. The calls made for monitors of their own dots per
// inch (Windows 10 version 1607 and later) are looked up at run time; where
// they are missing, the screen's dots per inch and the system's measures
// stand in, which is right where all monitors share one setting.

#include <windows.h>

namespace vornel {

// The dots per inch of the monitor the window is on (96 for a program the
// system scales itself).
int WindowDpi(HWND window);

// GetSystemMetrics(index) for a window drawn at dpi.
int SystemMetricAt(int index, int dpi);

// The window's outer size for a client area of clientSize, with the frame
// of style and exStyle drawn at dpi.
SIZE OuterSizeFor(SIZE clientSize, DWORD style, DWORD exStyle, int dpi);

}  // namespace vornel
