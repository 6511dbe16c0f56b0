#include "window_layout/dpi_scale.h"

namespace vornel {

int ScaledPixels(int pixels, int dpi) {
  // In 64 bits, so that no product overflows; integer division truncates
  // toward zero, so adding half the divisor with the sign of the product
  // rounds halves away from zero on both sides.
  const long long product = static_cast<long long>(pixels) * dpi;
  const long long half = product >= 0 ? kDesignDpi / 2 : -kDesignDpi / 2;
  return static_cast<int>((product + half) / kDesignDpi);
}

int ScaledFontPixels(int pixels, int dpi) {
  return static_cast<int>(static_cast<long long>(pixels) * dpi / kDesignDpi);
}

LayoutSize ScaledSize(const LayoutSize& size, int dpi) {
  return {ScaledPixels(size.width, dpi), ScaledPixels(size.height, dpi)};
}

LayoutRect ScaledRect(const LayoutRect& rect, int dpi) {
  const int left = ScaledPixels(rect.left, dpi);
  const int top = ScaledPixels(rect.top, dpi);
  const int right = ScaledPixels(rect.left + rect.width, dpi);
  const int bottom = ScaledPixels(rect.top + rect.height, dpi);
  return {left, top, right - left, bottom - top};
}

}  // namespace vornel
