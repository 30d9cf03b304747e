/*
 * Builds a complete ThemeData from a colour scheme, a shape and a spacing. The constructor hands
 * its arguments to recipe, which fills in the component themes and then derives three button
 * styles, the text button first because the other two start as copies of it. Spacing, shape, a
 * default animation theme and the standard icon builders go in last as extensions, so that code
 * holding just the ThemeData can look them up by type.
 */
#include "ulo/theme/ulo_theme.h"

namespace ulo {
namespace {

ButtonStyle textButtonStyle(const ColorScheme& s, const UloShapeTheme& shape,
                            const UloSpacingTheme& spacing) {
  ButtonStyle b;
  // Base is the horizontal inset and small the vertical one: a spacing of 6, 12, 24 pads 12 at the
  // sides and 6 above and below.
  b.padding = EdgeInsetsDirectional::symmetric(spacing.base, spacing.small);
  b.borderRadius = shape.borderRadius();
  b.foreground = s.primary;
  b.disabledForeground = s.onSurface.withOpacity(0.38);
  b.hoverOverlay = s.primary.withOpacity(0.08);
  b.activeOverlay = s.primary.withOpacity(0.12);
  return b;
}

ThemeData recipe(const ColorScheme& s, const UloShapeTheme& shape, const UloSpacingTheme& spacing) {
  ThemeData t;
  t.colorScheme = s;
  // Text colours follow the scheme's brightness, not its onBackground, so the two have to agree.
  // The slider and tooltip styles below build on this local.
  const TextTheme text = typography::englishLike().merge(typography::forBrightness(s.brightness));
  t.textTheme = text;
  t.splashColor = s.secondary.withOpacity(0.1);
  t.highlightColor = s.secondary.withOpacity(0.1);
  t.iconTheme = {.size = 20, .color = s.onBackground, .opacity = 1};
  t.dividerColor = s.onBackground.withOpacity(0.2);
  t.cardTheme = {.color = s.surfaceVariantOrSurface(), .elevation = 0, .margin = {}, .shape = shape.shape()};
  t.dialogTheme = {.shape = shape.shape()};
  t.snackBarTheme = {.backgroundColor = s.surfaceVariantOrSurface(),
                     .actionTextColor = s.primary,
                     .disabledActionTextColor = std::nullopt,
                     .contentTextStyle = std::nullopt,
                     .elevation = 0,
                     .shape = shape.shape(),
                     .floating = true};
  // withAlpha counts from 0 to 255 while withOpacity takes a fraction, so 128 is about half
  // opaque.
  t.toggleTheme = {.radioSelectedFill = s.primary,
                   .switchSelectedThumb = s.primary,
                   .switchSelectedTrack = s.primary.withAlpha(128)};
  t.popupMenuTheme = {.color = s.surfaceVariantOrSurface(),
                      .shape = shape.shape(),
                      .elevation = 0,
                      .textColor = s.onSurfaceVariantOrOnSurface(),
                      .enableFeedback = true};
  t.inputDecorationTheme = {.contentPadding = spacing.edgeInsets(),
                            .borderRadius = shape.borderRadius(),
                            .side = BorderSide{s.onBackground.withOpacity(0.4), 1}};
  t.sliderTheme = {.activeTrackColor = s.primary,
                   .thumbColor = s.primary,
                   .valueIndicatorColor = s.primary.withOpacity(0.8),
                   .paddleValueIndicator = true,
                   .valueIndicatorTextStyle = text.titleMedium.merge({.color = s.onPrimary})};
  t.tooltipTheme = {.padding = EdgeInsetsDirectional::symmetric(spacing.base, spacing.small),
                    .preferBelow = false,
                    .color = s.primary.withOpacity(0.8),
                    .borderRadius = shape.borderRadius(),
                    .textStyle = text.titleSmall.merge({.color = s.onPrimary})};
  t.scrollbarThumbRadius = shape.radius();
  t.appBarTheme = {.foregroundColor = s.onBackground,
                   .backgroundColor = s.background,
                   .elevation = 0,
                   .scrolledUnderElevation = 0};

  t.textButton = textButtonStyle(s, shape, spacing);
  t.outlinedButton = t.textButton;
  t.outlinedButton.side = BorderSide{s.primary.withOpacity(0.8), 1};

  // A reference into t: the assignment below copies the whole text button into elevatedButton, so
  // it must come before the overrides, which it would otherwise wipe out.
  ButtonStyle& e = t.elevatedButton;
  e = t.textButton;
  e.background = s.primary;
  e.disabledBackground = s.primary.withOpacity(0.12);
  e.foreground = s.onPrimary;
  e.disabledForeground = s.onBackground.withOpacity(0.38);
  e.hoverOverlay = s.onPrimary.withOpacity(0.08);
  e.activeOverlay = s.onPrimary.withOpacity(0.24);

  // The order shows through typeAt, and a test pins it.
  t.extensions.add(spacing);
  t.extensions.add(shape);
  t.extensions.add(UloAnimationTheme{});
  t.extensions.add(UloIconDataTheme::standard());
  return t;
}

}  // namespace

UloTheme::UloTheme(const ColorScheme& colorScheme, const UloShapeTheme& shape, const UloSpacingTheme& spacing)
    : data(recipe(colorScheme, shape, spacing)) {}

}  // namespace ulo
