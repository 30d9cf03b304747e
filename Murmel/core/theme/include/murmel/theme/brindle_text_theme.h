#pragma once
// The fifteen text styles of a theme in the user's display and body fonts and text size, over the
// toolkit's standard black (light themes) or white (dark themes) text colours.

#include <string>

#include "murmel/theme/font_catalogue.h"
#include "ulo/color/color.h"
#include "ulo/theme/text_style.h"

namespace murmel {

struct BrindleTextTheme {
  // Display, headline, title and label styles take `displayFont`, body styles `bodyFont`; an empty
  // or unknown family means the platform's default font. `fontSizeDelta` is added to every size.
  BrindleTextTheme(ulo::Brightness brightness, double fontSizeDelta, std::string displayFont,
                   std::string bodyFont, const FontCatalogue& fonts = installedFonts());

  ulo::Brightness brightness;
  double fontSizeDelta;
  std::string displayFont;
  std::string bodyFont;
  ulo::TextTheme textTheme;
};

}  // namespace murmel
