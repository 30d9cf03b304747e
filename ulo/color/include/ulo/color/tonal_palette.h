#pragma once
// Tonal palettes: one hue and chroma at every tone from 0 (black) to 100 (white), and the core palette
// of six such palettes that a single seed colour yields (the desktop's accent colour, for instance).

#include "ulo/color/color.h"

namespace ulo {

class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  [[nodiscard]] static TonalPalette fromColor(Color color);

  [[nodiscard]] double hue() const { return hue_; }
  [[nodiscard]] double chroma() const { return chroma_; }
  // The colour at `tone` (0..100): this hue, this chroma or the most that fits into sRGB.
  [[nodiscard]] Color tone(double tone) const;

 private:
  double hue_;
  double chroma_;
};

struct CorePalette {
  TonalPalette primary;
  TonalPalette secondary;
  TonalPalette tertiary;
  TonalPalette neutral;
  TonalPalette neutralVariant;
  TonalPalette error;

  // Primary keeps the seed's hue with a chroma of at least 48; secondary is a muted primary; tertiary
  // is 60° further round the hue circle; the neutrals are nearly grey with a hint of the hue.
  [[nodiscard]] static CorePalette of(Color seed);
};

}  // namespace ulo
