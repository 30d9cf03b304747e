/*
 * Stores only hue and chroma; each tone is solved afresh through Hct, which reduces chroma where
 * sRGB demands it.
 */
#include "ulo/color/tonal_palette.h"

#include <algorithm>

#include "ulo/color/hct.h"

namespace ulo {

TonalPalette TonalPalette::fromColor(Color color) {
  const Hct hct = Hct::fromColor(color);
  return TonalPalette(hct.hue(), hct.chroma());
}

Color TonalPalette::tone(double tone) const {
  return Hct::from(hue_, chroma_, tone).toColor();
}

CorePalette CorePalette::of(Color seed) {
  const Hct hct = Hct::fromColor(seed);
  const double hue = hct.hue();
  // The tertiary hue may pass 360: 320 + 60 = 380 is stored as is, and Hct::from wraps it to 20.
  return CorePalette{
      .primary = TonalPalette(hue, std::max(48.0, hct.chroma())),
      .secondary = TonalPalette(hue, 16.0),
      .tertiary = TonalPalette(hue + 60.0, 24.0),
      .neutral = TonalPalette(hue, 4.0),
      .neutralVariant = TonalPalette(hue, 8.0),
      .error = TonalPalette(25.0, 84.0),
  };
}

}  // namespace ulo
