/*
 * Finds the dots per inch a window is drawn at, a system measure at a given dpi, and a window's
 * outer size for a client size. Each uses a user32 call looked up by name on first use and kept in
 * a function-local static. Where the lookup finds nothing, the call without a dpi argument or the
 * screen's dpi stands in.
 */
#include "ui_win32/window_dpi.h"

namespace vornel {
namespace {

// The address of a function of user32.dll, or nullptr on a system that
// has none of that name.
template <typename Function>
Function User32Function(const char* name) {
  // The cast goes through void* to turn the looked-up address into the caller's function pointer
  // type; nothing checks that the signature given matches.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int ScreenDpi() {
  // The whole screen's device context, released at once so none is held.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace

int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow) {
    // A zero answer is treated like a missing call and falls back to the screen's dpi.
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int SystemMetricAt(int index, int dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto forDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  // Without the call, the metric is the system's own, whatever dpi was asked for.
  if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

SIZE OuterSizeFor(SIZE clientSize, DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT outer{0, 0, clientSize.cx, clientSize.cy};
  if (!adjustForDpi || !adjustForDpi(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    // The failed call may have changed outer, so the client rectangle is set again before the
    // older call.
    outer = {0, 0, clientSize.cx, clientSize.cy};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  }
  // The adjusted rectangle starts left of and above the origin, so the size comes from both edges,
  // not from right and bottom alone.
  return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace vornel
