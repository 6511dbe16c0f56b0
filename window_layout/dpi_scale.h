#pragma once
// The layout is drawn in pixels at 96 dots per inch. On a screen of more
// dots per inch the window grows whole: every length of the layout (sizes,
// places, margins) is multiplied by dpi / 96, rounded to the nearest pixel,
// halves away from zero, as the system's MulDiv rounds; font heights too,
// but rounded down (see ScaledFontPixels). Pure arithmetic, for any toolkit
// that draws in physical pixels.

#include "window_layout/main_window_layout.h"

namespace vornel {

// The dots per inch the layout was drawn at.
inline constexpr int kDesignDpi = 96;

// A length (or a position) of the layout at dpi.
int ScaledPixels(int pixels, int dpi);

// A font height at dpi, rounded down: a text grows with its font's height,
// so a height rounded up would make a caption wider than the control it was
// drawn to fit, which grew by dpi / 96 only (the longest group box caption,
// drawn for Tahoma at 11 pixels, then no longer fits at 120 or 144).
int ScaledFontPixels(int pixels, int dpi);

// A size at dpi: each length scaled.
LayoutSize ScaledSize(const LayoutSize& size, int dpi);

// A rectangle at dpi: its four edges scaled, not its width and height, so
// that controls that touch at 96 dots per inch still touch, and one that
// ends where its parent ends still does.
LayoutRect ScaledRect(const LayoutRect& rect, int dpi);

}  // namespace vornel
