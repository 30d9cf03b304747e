/*
 * Builds the text theme from a table of fifteen styles. The constructor turns each row into a
 * style, looks up its display or body font in the catalogue, adds the size delta and writes it to
 * the row's slot. The finished set is then merged into the typography for the given brightness.
 */
#include "murmel/theme/brindle_text_theme.h"

#include <optional>

namespace murmel {
namespace {

enum class Font { display, body };

struct StyleSpec {
  ulo::TextStyle ulo::TextTheme::*slot;
  double size;
  std::optional<int> weight;
  // Unset differs from zero: display small sets 0.0, while title small passes an unset value on to
  // the merge.
  std::optional<double> letterSpacing;
  std::optional<double> height;
  Font font;
};

// Body large is deliberately smaller than body medium: body medium is the running text of tweets.
const StyleSpec kSpecs[] = {
    {&ulo::TextTheme::displayLarge, 64, 300, 1.6, std::nullopt, Font::display},
    {&ulo::TextTheme::displayMedium, 48, 300, 1.3, std::nullopt, Font::display},
    {&ulo::TextTheme::displaySmall, 48, std::nullopt, 0.0, std::nullopt, Font::display},
    {&ulo::TextTheme::headlineLarge, 22, 300, 1.3, std::nullopt, Font::display},
    {&ulo::TextTheme::headlineMedium, 18, 300, 1.3, std::nullopt, Font::display},
    {&ulo::TextTheme::headlineSmall, 20, 300, 1.3, std::nullopt, Font::display},
    {&ulo::TextTheme::titleLarge, 20, 300, 1.3, std::nullopt, Font::display},
    {&ulo::TextTheme::titleMedium, 16, 300, 1.0, std::nullopt, Font::display},
    {&ulo::TextTheme::titleSmall, 16, 300, std::nullopt, 1.1, Font::display},
    {&ulo::TextTheme::bodyLarge, 14, std::nullopt, std::nullopt, std::nullopt, Font::body},
    {&ulo::TextTheme::bodyMedium, 16, std::nullopt, std::nullopt, std::nullopt, Font::body},
    {&ulo::TextTheme::bodySmall, 12, std::nullopt, 0.4, std::nullopt, Font::body},
    {&ulo::TextTheme::labelLarge, 16, std::nullopt, 1.2, std::nullopt, Font::display},
    {&ulo::TextTheme::labelMedium, 14, std::nullopt, 1.2, std::nullopt, Font::display},
    {&ulo::TextTheme::labelSmall, 10, std::nullopt, 1.5, std::nullopt, Font::display},
};

}  // namespace

BrindleTextTheme::BrindleTextTheme(ulo::Brightness brightness_, double fontSizeDelta_,
                                   std::string displayFont_, std::string bodyFont_,
                                   const FontCatalogue& fonts)
    : brightness(brightness_),
      fontSizeDelta(fontSizeDelta_),
      displayFont(std::move(displayFont_)),
      bodyFont(std::move(bodyFont_)) {
  ulo::TextTheme own;
  for (const StyleSpec& spec : kSpecs) {
    ulo::TextStyle style{.fontWeight = spec.weight,
                         .letterSpacing = spec.letterSpacing,
                         .height = spec.height,
                         .fontFamilyFallback = {""}};
    // Reads the members, since the constructor's parameters have been moved from. The empty
    // fallback puts a family the catalogue lacks in the platform's default font.
    style = applyFontFamily(style, spec.font == Font::display ? displayFont : bodyFont, std::string(), fonts);
    // Every size shifts alike: a delta of 2 takes body medium from 16 to 18.
    style.fontSize = spec.size + fontSizeDelta;
    own.*spec.slot = std::move(style);
  }
  // The specs hold no colour, so text colours can come only from the typography for this
  // brightness.
  textTheme = ulo::typography::forBrightness(brightness).merge(own);
}

}  // namespace murmel
