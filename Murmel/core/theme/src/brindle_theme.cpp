/*
 * Turns a stored theme into the toolkit's theme data. The constructor derives the colours from the
 * record, then the text styles from the colours' brightness, and buildThemeData() combines both
 * with the padding and the size delta.
 */
#include "murmel/theme/brindle_theme.h"

#include "ulo/theme/ulo_theme.h"

namespace murmel {

// Each step reads members set before it: the colours need data_, the text needs the colours, and
// buildThemeData() needs all the others. Members initialise in the order the class declares them,
// so themeData_ has to be declared last.
BrindleTheme::BrindleTheme(BrindleThemeData data, bool compact, double fontSizeDelta, std::string displayFont,
                           std::string bodyFont, const FontCatalogue& fonts)
    : data_(std::move(data)),
      fontSizeDelta_(fontSizeDelta),
      padding_(compact ? 12.0 : 16.0),
      colors_(data_),
      text_(colors_.brightness, fontSizeDelta, std::move(displayFont), std::move(bodyFont), fonts),
      themeData_(buildThemeData()) {}

ulo::ThemeData BrindleTheme::buildThemeData() const {
  const ulo::UloShapeTheme shape(12);
  const BrindleThemeColors& c = colors_;
  const ulo::ColorScheme scheme{
      .brightness = c.brightness,
      .primary = c.primary,
      .onPrimary = c.onPrimary,
      .secondary = c.secondary,
      .onSecondary = c.onSecondary,
      .error = c.error,
      .onError = c.onError,
      .background = c.averageBackgroundColor,
      .onBackground = c.onBackground,
      .surface = c.averageBackgroundColor,
      .onSurface = c.onBackground,
  };
  // Half, whole and double padding: 6, 12 and 24 when compact, otherwise 8, 16 and 32.
  const ulo::UloSpacingTheme spacing{padding_ / 2, padding_, padding_ * 2};

  // The toolkit's theme comes first, because the assignments below replace parts of it with this
  // theme's own.
  ulo::ThemeData t = ulo::UloTheme(scheme, shape, spacing).data;
  t.textTheme = text_.textTheme;
  t.iconTheme = {.size = 20 + fontSizeDelta_, .color = c.onBackground, .opacity = 1};
  t.cardTheme = {.color = c.cardColor, .elevation = 0, .margin = {}, .shape = shape.shape()};
  t.snackBarTheme = {.backgroundColor = c.alternateCardColor,
                     .actionTextColor = c.primary,
                     .disabledActionTextColor = c.primary.withAlpha(128),
                     .contentTextStyle = text_.textTheme.titleSmall,
                     .elevation = 0,
                     .shape = shape.shape(),
                     .floating = true};
  t.inputDecorationTheme = {.contentPadding = ulo::EdgeInsetsDirectional::all(padding_),
                            .borderRadius = shape.borderRadius(),
                            .side = std::nullopt};
  t.appBarTheme = {.foregroundColor = std::nullopt,
                   .backgroundColor = c.averageBackgroundColor,
                   .elevation = 0,
                   .scrolledUnderElevation = 0};
  return t;
}

}  // namespace murmel
