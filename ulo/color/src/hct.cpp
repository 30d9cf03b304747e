/*
 * Finds the sRGB colour for a requested hue, chroma and tone, and measures these three for a given
 * colour. The tone becomes a luminance, an inner bisection finds the lightness that reaches it,
 * and an outer one lowers the chroma until the colour fits. An Hct then measures the rounded
 * result, so its values can differ slightly from the request.
 */
#include "ulo/color/hct.h"

#include <cmath>
#include <optional>

#include "cam16.h"

namespace ulo {
namespace {

// The two constants multiply to 8, the L* at which the linear segment meets the cube root curve.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double sanitizeDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

Color colorFromLinear(const cam16::Vec3& rgb) {
  return Color::fromArgb(255, cam16::delinearize(rgb[0]), cam16::delinearize(rgb[1]),
                         cam16::delinearize(rgb[2]));
}

bool inGamut(const cam16::Vec3& rgb) {
  // Absorbs rounding error, so colours on the very edge of sRGB still count as inside.
  constexpr double kSlack = 1e-4;  // linear light on the 0..100 scale
  for (double c : rgb) {
    if (c < -kSlack || c > 100.0 + kSlack) return false;
  }
  return true;
}

// The colour of this hue and chroma whose luminance is `y`, in linear RGB (possibly outside sRGB).
// Luminance rises with CAM16 lightness at a fixed hue and chroma, so lightness is found by bisection.
cam16::Vec3 linearRgbForLuminance(double hue, double chroma, double y) {
  double low = 0.0;
  // Doubled at most four times, to 1600, when lightness 100 does not reach y at this chroma.
  double high = 100.0;
  while (cam16::xyzFromJch(high, chroma, hue)[1] < y && high < 1000.0) high *= 2.0;
  for (int i = 0; i < 64; ++i) {
    const double mid = (low + high) / 2.0;
    if (cam16::xyzFromJch(mid, chroma, hue)[1] < y) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return cam16::linearRgbFromXyz(cam16::xyzFromJch((low + high) / 2.0, chroma, hue));
}

Color solve(double hue, double chroma, double tone) {
  // Without chroma, or at the ends of the tone range, a grey is the answer and the search is
  // skipped.
  if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) return greyFromLstar(tone);
  const double y = yFromLstar(tone);
  const cam16::Vec3 wanted = linearRgbForLuminance(hue, chroma, y);
  if (inGamut(wanted)) return colorFromLinear(wanted);

  // Too colourful for sRGB at this tone: find the highest chroma that still fits.
  double low = 0.0;
  double high = chroma;
  // Holds the last colour that fitted; it stays empty if none did, and the grey of this tone is
  // used.
  std::optional<cam16::Vec3> best;
  for (int i = 0; i < 32; ++i) {
    const double mid = (low + high) / 2.0;
    const cam16::Vec3 rgb = linearRgbForLuminance(hue, mid, y);
    if (inGamut(rgb)) {
      low = mid;
      best = rgb;
    } else {
      high = mid;
    }
  }
  return best ? colorFromLinear(*best) : greyFromLstar(tone);
}

}  // namespace

double lstarFromY(double y) {
  const double ratio = y / 100.0;
  return ratio <= kEpsilon ? ratio * kKappa : 116.0 * std::cbrt(ratio) - 16.0;
}

double yFromLstar(double lstar) {
  const double ft = (lstar + 16.0) / 116.0;
  const double ft3 = ft * ft * ft;
  // For tones up to 8, 116 * ft - 16 is lstar again, so L* 4 gives Y of about 0.443.
  return 100.0 * (ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa);
}

double lstarFromColor(Color color) {
  const cam16::Vec3 linear{cam16::linearize(color.red()), cam16::linearize(color.green()),
                           cam16::linearize(color.blue())};
  return lstarFromY(cam16::xyzFromLinearRgb(linear)[1]);
}

Color greyFromLstar(double lstar) {
  const int c = cam16::delinearize(yFromLstar(lstar));
  return Color::fromArgb(255, c, c, c);
}

Cam16 Cam16::fromColor(Color color) {
  const cam16::Vec3 linear{cam16::linearize(color.red()), cam16::linearize(color.green()),
                           cam16::linearize(color.blue())};
  const cam16::Appearance a = cam16::fromXyz(cam16::xyzFromLinearRgb(linear));
  return {a.hue, a.chroma, a.j};
}

Hct::Hct(Color color) : color_(color) {
  const Cam16 cam = Cam16::fromColor(color);
  hue_ = cam.hue;
  chroma_ = cam.chroma;
  tone_ = lstarFromColor(color);
}

Hct Hct::from(double hue, double chroma, double tone) {
  return Hct(solve(sanitizeDegrees(hue), chroma, tone));
}

Hct Hct::fromColor(Color color) {
  // Alpha is replaced by 255, so toColor returns an opaque colour even for a translucent input.
  return Hct(color.withAlpha(255));
}

}  // namespace ulo
