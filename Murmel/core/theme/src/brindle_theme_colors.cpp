/*
 * Derives every colour the program draws with from the few a theme record stores. The constructor
 * converts the stored values, reduces the background colours to one average colour and one
 * luminance, and uses these to choose the brightness, the card shades and the readable accents.
 * The order matters, as later colours build on earlier ones.
 */
#include "murmel/theme/brindle_theme_colors.h"

#include <stdexcept>

namespace murmel {
namespace {

using ulo::Color;

ulo::Brightness opposite(ulo::Brightness b) {
  return b == ulo::Brightness::dark ? ulo::Brightness::light : ulo::Brightness::dark;
}

// A translucent bar shows the background behind it.
ulo::Brightness barBrightness(Color bar, Color behind) {
  // The background's share is what the bar lets through: none at alpha 255, about half at alpha
  // 128, all of it at alpha 0.
  const Color effective = ulo::blend(bar, behind, 1.0 - bar.alpha() / 255.0);
  return ulo::estimateBrightness(ulo::relativeLuminance(effective));
}

}  // namespace

BrindleThemeColors::BrindleThemeColors(const BrindleThemeData& data) {
  for (const std::int64_t c : data.backgroundColors) backgroundColors.push_back(Color::fromInt(c));
  primary = Color::fromInt(data.primaryColor);
  secondary = Color::fromInt(data.secondaryColor);
  // Has to be set before the empty-list fallback, which copies it. After that fallback front() and
  // back() are valid and the division by the size is never by zero.
  cardColor = Color::fromInt(data.cardColor);
  // A record without a background colour is drawn on its card colour, made opaque: every page needs one.
  if (backgroundColors.empty()) backgroundColors.push_back(cardColor.withAlpha(255));
  statusBarColor = Color::fromInt(data.statusBarColor);
  navBarColor = Color::fromInt(data.navBarColor);

  averageBackgroundColor = backgroundColors.front();
  for (std::size_t i = 1; i < backgroundColors.size(); ++i) {
    // Each step halves the weight of what came before, so three colours count 1/4, 1/4 and 1/2.
    // The luminance below is an even mean instead.
    averageBackgroundColor = ulo::blend(averageBackgroundColor, backgroundColors[i], 0.5);
  }
  double sum = 0;
  for (const Color c : backgroundColors) sum += ulo::relativeLuminance(c);
  backgroundLuminance = sum / static_cast<double>(backgroundColors.size());
  brightness = ulo::estimateBrightness(backgroundLuminance);

  // The last argument is the background's share: the three cards keep 10, 15 and 22.5 percent of
  // the card colour. This one stays slightly see-through, the solid ones are opaque.
  alternateCardColor = ulo::blend(cardColor, averageBackgroundColor, 0.9).withOpacity(0.9);
  solidCardColor1 = ulo::blend(cardColor, averageBackgroundColor, 0.85).withAlpha(255);
  solidCardColor2 = ulo::blend(cardColor, averageBackgroundColor, 0.775).withAlpha(255);

  error = ulo::bestContrast(backgroundLuminance,
                            {Color(0xFFD21404), Color(0xFFF44336), Color(0xFFFF5252), Color(0xFFFF5722)});
  favorite = ulo::bestContrast(backgroundLuminance, {Color(0xFFFF4081), Color(0xFFF50057)});
  retweet = ulo::bestContrast(backgroundLuminance, {Color(0xFF8BC34A), Color(0xFF388E3C)});
  translate = ulo::bestContrast(backgroundLuminance, {Color(0xFF40C4FF), Color(0xFF304FFE)});

  onPrimary = ulo::bestContrast(ulo::relativeLuminance(primary), {ulo::kWhite, ulo::kBlack});
  onSecondary = ulo::bestContrast(ulo::relativeLuminance(secondary), {ulo::kWhite, ulo::kBlack});
  onBackground = ulo::bestContrast(backgroundLuminance, {ulo::kWhite, ulo::kBlack});
  // Measured against the error colour chosen above, so it has to follow it.
  onError = ulo::bestContrast(ulo::relativeLuminance(error), {ulo::kWhite, ulo::kBlack});

  // The status bar is judged over the first background colour and the navigation bar over the
  // last, the two ends of the page's gradient.
  const ulo::Brightness status = barBrightness(statusBarColor, backgroundColors.front());
  const ulo::Brightness navigation = barBrightness(navBarColor, backgroundColors.back());
  systemUiOverlayStyle = SystemUiOverlayStyle{
      .statusBarColor = statusBarColor,
      .statusBarBrightness = status,
      .statusBarIconBrightness = opposite(status),
      .systemNavigationBarColor = navBarColor,
      .systemNavigationBarDividerColor = navBarColor,
      .systemNavigationBarIconBrightness = opposite(navigation),
  };
}

}  // namespace murmel
