/*
 * Lets Qt colours use the Rgb contrast rules: each function splits its colours into red, green and
 * blue, calls the Rgb overload and rebuilds a QColor.
 */
#include "ui/readable_colors.h"

#include "window_layout/readable_colors.h"

namespace vornel {
namespace {

// Alpha is dropped.
Rgb FromQColor(const QColor& color) { return {color.red(), color.green(), color.blue()}; }

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
  return ContrastRatio(FromQColor(first), FromQColor(second));
}

QColor DarkenedForContrast(const QColor& background, const QColor& text, double minimumRatio) {
  const Rgb darkened = DarkenedForContrast(FromQColor(background), FromQColor(text), minimumRatio);
  return QColor(darkened.red, darkened.green, darkened.blue);
}

}  // namespace vornel
