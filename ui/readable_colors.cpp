#include "ui/readable_colors.h"

#include <algorithm>
#include <cmath>

namespace vornel {
namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& color) {
  return 0.2126 * Linear(color.redF()) + 0.7152 * Linear(color.greenF()) +
         0.0722 * Linear(color.blueF());
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor DarkenedForContrast(const QColor& background, const QColor& text, double minimumRatio) {
  QColor candidate = background.toHsv();
  // 5 % of the brightness per step: fine enough to stop close to the limit.
  while (ContrastRatio(candidate, text) < minimumRatio && candidate.value() > 0) {
    candidate.setHsv(candidate.hsvHue(), candidate.hsvSaturation(),
                     std::max(0, candidate.value() - 255 / 20));
  }
  if (ContrastRatio(candidate, text) < minimumRatio) return QColor(Qt::black);
  return candidate.toRgb();
}

}  // namespace vornel
