#pragma once
// Every colour the views need, derived from one theme record: the record's colours, the averaged
// background, light or dark, card variants, the error and action colours, foregrounds with the best
// contrast, and the system bar style.

#include <vector>

#include "murmel/theme/brindle_theme_data.h"
#include "ulo/color/color.h"

namespace murmel {

struct SystemUiOverlayStyle {
  ulo::Color statusBarColor;
  ulo::Brightness statusBarBrightness = ulo::Brightness::light;
  ulo::Brightness statusBarIconBrightness = ulo::Brightness::dark;
  ulo::Color systemNavigationBarColor;
  ulo::Color systemNavigationBarDividerColor;
  ulo::Brightness systemNavigationBarIconBrightness = ulo::Brightness::dark;
  friend bool operator==(const SystemUiOverlayStyle&, const SystemUiOverlayStyle&) = default;
};

struct BrindleThemeColors {
  // Throws std::invalid_argument for a record without background colours.
  explicit BrindleThemeColors(const BrindleThemeData& data);

  std::vector<ulo::Color> backgroundColors;
  ulo::Color primary, secondary, cardColor, statusBarColor, navBarColor;
  ulo::Color averageBackgroundColor;
  double backgroundLuminance = 0;  // mean relative luminance of the background colours
  ulo::Brightness brightness = ulo::Brightness::light;
  ulo::Color alternateCardColor, solidCardColor1, solidCardColor2;
  ulo::Color error;
  ulo::Color favorite, retweet, translate;
  ulo::Color onPrimary, onSecondary, onBackground, onError;
  SystemUiOverlayStyle systemUiOverlayStyle;
};

}  // namespace murmel
