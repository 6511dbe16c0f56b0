/*
 * Measures contrast from relative luminance, and darkens a background step by step, checking each
 * candidate with ContrastRatio, until a text colour reaches a wanted ratio.
 */
#include "window_layout/readable_colors.h"

#include <algorithm>
#include <cmath>

namespace vornel {
namespace {

double Linear(int channel) {
  const double c = channel / 255.0;
  // Undoes the sRGB gamma so the channels weigh as light.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const Rgb& color) {
  return 0.2126 * Linear(color.red) + 0.7152 * Linear(color.green) + 0.0722 * Linear(color.blue);
}

}  // namespace

double ContrastRatio(const Rgb& first, const Rgb& second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  // Adding 0.05 keeps the ratio finite for black: white on black gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb DarkenedForContrast(const Rgb& background, const Rgb& text, double minimumRatio) {
  // The brightness (the largest channel) goes down 5 % of its range per
  // step; scaling every channel alike keeps hue and saturation.
  const int brightness = std::max({background.red, background.green, background.blue});
  // Steps of 255 / 20 = 12, so a brightness of 200 tries 200, 188, 176 and so on. Value 0 is never
  // tried, and a black background skips the loop, so nothing divides by zero.
  for (int value = brightness; value > 0; value = std::max(0, value - 255 / 20)) {
    const double scale = static_cast<double>(value) / brightness;
    const Rgb candidate{static_cast<int>(std::lround(background.red * scale)),
                        static_cast<int>(std::lround(background.green * scale)),
                        static_cast<int>(std::lround(background.blue * scale))};
    if (ContrastRatio(candidate, text) >= minimumRatio) return candidate;
  }
  return Rgb{};
}

}  // namespace vornel
