#pragma once
// Hue, chroma and tone: the colour space of the tonal palettes. Hue and chroma come from the CAM16
// appearance model under standard viewing conditions (average surround, mid-grey background, D65
// white); tone is CIE L*, so a tone tells contrast directly: tones 40 apart read well on each other.

#include "ulo/color/color.h"

namespace ulo {

// CIE L* from relative luminance Y (0..100) and back.
[[nodiscard]] double lstarFromY(double y);
[[nodiscard]] double yFromLstar(double lstar);
[[nodiscard]] double lstarFromColor(Color color);
// The opaque grey whose L* is `lstar`.
[[nodiscard]] Color greyFromLstar(double lstar);

struct Cam16 {
  double hue = 0;     // degrees, 0 <= hue < 360
  double chroma = 0;  // colourfulness relative to the white point
  double j = 0;       // lightness, 0 (black) to 100 (white)

  [[nodiscard]] static Cam16 fromColor(Color color);
};

class Hct {
 public:
  // The opaque sRGB colour closest to the request: hue and tone are kept, chroma is lowered until the
  // colour fits into sRGB.
  [[nodiscard]] static Hct from(double hue, double chroma, double tone);
  [[nodiscard]] static Hct fromColor(Color color);

  [[nodiscard]] double hue() const { return hue_; }
  [[nodiscard]] double chroma() const { return chroma_; }
  [[nodiscard]] double tone() const { return tone_; }
  [[nodiscard]] Color toColor() const { return color_; }

 private:
  explicit Hct(Color color);
  double hue_ = 0;
  double chroma_ = 0;
  double tone_ = 0;
  Color color_;
};

}  // namespace ulo
