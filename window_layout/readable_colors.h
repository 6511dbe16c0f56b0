#pragma once
// Colours that stay readable: the contrast of text on a background as the
// Web Content Accessibility Guidelines measure it, and a background darkened
// until a light text reaches a given contrast.

namespace vornel {

struct Rgb {
  int red = 0;  // 0 to 255 each
  int green = 0;
  int blue = 0;
};

// The contrast ratio of two colours, from 1 (same luminance) to 21.
double ContrastRatio(const Rgb& first, const Rgb& second);

// background, darkened in small steps keeping its hue until text on it has
// at least minimumRatio; black when even that is not enough.
Rgb DarkenedForContrast(const Rgb& background, const Rgb& text, double minimumRatio);

}  // namespace vornel
