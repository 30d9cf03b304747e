/*
 * Implements the colour maths on 8-bit channels and on luminances between 0 and 1. bestContrast
 * builds on relativeLuminance and contrastRatio, while blend and withOpacity return new colours
 * and leave their inputs alone.
 */
#include "ulo/color/color.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ulo {
namespace {

// Yields 0..1, unlike cam16::linearize with its 0..100. Channel 10 (0.0392) is the last on the
// linear segment.
double linearChannel(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int blendChannel(int a, int b, double t) {
  const double v = a + (b - a) * t;
  // t itself is not limited: 0 to 255 by 1.5 gives 382.5, cut to 382 and clamped to 255.
  return std::clamp(static_cast<int>(std::trunc(v)), 0, 255);
}

}  // namespace

Color Color::withOpacity(double opacity) const {
  // The bounds are long because std::clamp needs the same type as lround returns.
  return withAlpha(static_cast<int>(std::clamp(std::lround(255.0 * opacity), 0L, 255L)));
}

double relativeLuminance(Color color) {
  return 0.2126 * linearChannel(color.red()) + 0.7152 * linearChannel(color.green()) +
         0.0722 * linearChannel(color.blue());
}

double contrastRatio(double luminanceA, double luminanceB) {
  const double lighter = std::max(luminanceA, luminanceB);
  const double darker = std::min(luminanceA, luminanceB);
  return (lighter + 0.05) / (darker + 0.05);
}

Color bestContrast(double luminance, std::span<const Color> candidates) {
  if (candidates.empty()) throw std::invalid_argument("bestContrast needs at least one candidate");
  Color best = candidates.front();
  double bestRatio = contrastRatio(luminance, relativeLuminance(best));
  for (const Color c : candidates.subspan(1)) {
    const double ratio = contrastRatio(luminance, relativeLuminance(c));
    // The strict comparison keeps the earlier candidate on a tie.
    if (ratio > bestRatio) {
      best = c;
      bestRatio = ratio;
    }
  }
  return best;
}

Color bestContrast(double luminance, std::initializer_list<Color> candidates) {
  return bestContrast(luminance, std::span<const Color>(candidates.begin(), candidates.size()));
}

Color blend(Color a, Color b, double t) {
  return Color::fromArgb(blendChannel(a.alpha(), b.alpha(), t), blendChannel(a.red(), b.red(), t),
                         blendChannel(a.green(), b.green(), t), blendChannel(a.blue(), b.blue(), t));
}

Brightness estimateBrightness(double luminance) {
  const double v = luminance + 0.05;
  return v * v > 0.15 ? Brightness::light : Brightness::dark;
}

std::string cssColor(Color color) {
  if (color.alpha() == 255)
    return fmt::format("#{:02x}{:02x}{:02x}", color.red(), color.green(), color.blue());
  // Three significant digits: alpha 128 prints as 0.502, alpha 1 as 0.00392.
  return fmt::format("rgba({},{},{},{:.3g})", color.red(), color.green(), color.blue(), color.opacity());
}

}  // namespace ulo
