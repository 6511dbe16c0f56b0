#pragma once
// Colours that stay readable: the contrast of text on a background as the
// Web Content Accessibility Guidelines measure it, and a background darkened
// until a light text reaches a given contrast.

#include <QColor>

namespace vornel {

// The contrast ratio of two colours, from 1 (same luminance) to 21.
double ContrastRatio(const QColor& first, const QColor& second);

// background, darkened in small steps keeping its hue until text on it has
// at least minimumRatio; black when even that is not enough.
QColor DarkenedForContrast(const QColor& background, const QColor& text, double minimumRatio);

}  // namespace vornel
