#pragma once
// The complete look of the program: colour scheme, text theme, the style of each kind of view, and
// the typed extensions (spacing, shape, animation, icons). Built by UloTheme and turned into a style
// sheet by themeCss().

#include <optional>

#include "ulo/color/color.h"
#include "ulo/theme/animation_theme.h"
#include "ulo/theme/geometry.h"
#include "ulo/theme/icon_data_theme.h"
#include "ulo/theme/shape_theme.h"
#include "ulo/theme/spacing_theme.h"
#include "ulo/theme/text_style.h"
#include "ulo/theme/theme_extensions.h"

namespace ulo {

struct ColorScheme {
  Brightness brightness = Brightness::light;
  Color primary, onPrimary;
  Color secondary, onSecondary;
  Color error, onError;
  Color background, onBackground;
  Color surface, onSurface;
  std::optional<Color> surfaceVariant, onSurfaceVariant;

  // Schemes without variant colours use the surface colours in their place.
  [[nodiscard]] Color surfaceVariantOrSurface() const { return surfaceVariant.value_or(surface); }
  [[nodiscard]] Color onSurfaceVariantOrOnSurface() const { return onSurfaceVariant.value_or(onSurface); }
};

struct IconThemeData {
  double size = 24;
  Color color = kBlack;
  double opacity = 1;
};

struct CardThemeData {
  Color color;
  double elevation = 0;
  EdgeInsetsDirectional margin;
  RoundedRectangleBorder shape;
};

struct DialogThemeData {
  RoundedRectangleBorder shape;
};

// The one-line message bar shown at the bottom of a page.
struct SnackBarThemeData {
  Color backgroundColor;
  Color actionTextColor;
  std::optional<Color> disabledActionTextColor;
  std::optional<TextStyle> contentTextStyle;
  double elevation = 0;
  RoundedRectangleBorder shape;
  bool floating = true;
};

struct PopupMenuThemeData {
  Color color;
  RoundedRectangleBorder shape;
  double elevation = 0;
  Color textColor;
  bool enableFeedback = true;
};

struct InputDecorationThemeData {
  EdgeInsetsDirectional contentPadding;
  BorderRadius borderRadius;
  // The outline of an enabled field; absent: the scheme's foreground colour, one pixel wide.
  std::optional<BorderSide> side;
};

struct SliderThemeData {
  Color activeTrackColor;
  Color thumbColor;
  Color valueIndicatorColor;
  bool paddleValueIndicator = true;
  TextStyle valueIndicatorTextStyle;
};

struct TooltipThemeData {
  EdgeInsetsDirectional padding;
  bool preferBelow = false;
  Color color;
  BorderRadius borderRadius;
  TextStyle textStyle;
};

struct AppBarThemeData {
  std::optional<Color> foregroundColor;
  Color backgroundColor;
  double elevation = 0;
  double scrolledUnderElevation = 0;
};

struct ToggleThemeData {
  Color radioSelectedFill;
  Color switchSelectedThumb;
  Color switchSelectedTrack;
};

struct WidgetStates {
  bool hovered = false;
  bool focused = false;
  bool pressed = false;
  bool disabled = false;
};

struct ButtonStyle {
  EdgeInsetsDirectional padding;
  BorderRadius borderRadius;
  std::optional<BorderSide> side;
  std::optional<Color> background;
  std::optional<Color> disabledBackground;
  Color foreground;
  Color disabledForeground;
  std::optional<Color> hoverOverlay;   // while the pointer is over it, pressed or not
  std::optional<Color> activeOverlay;  // focused or pressed without the pointer over it (keyboard, touch)

  [[nodiscard]] std::optional<Color> resolveBackground(const WidgetStates& s) const {
    return s.disabled ? disabledBackground : background;
  }
  [[nodiscard]] Color resolveForeground(const WidgetStates& s) const {
    return s.disabled ? disabledForeground : foreground;
  }
  [[nodiscard]] std::optional<Color> resolveOverlay(const WidgetStates& s) const {
    if (s.disabled) return std::nullopt;
    if (s.hovered) return hoverOverlay;
    if (s.focused || s.pressed) return activeOverlay;
    return std::nullopt;
  }
};

struct ThemeData {
  ColorScheme colorScheme;
  TextTheme textTheme;
  Color splashColor;
  Color highlightColor;
  IconThemeData iconTheme;
  Color dividerColor;
  CardThemeData cardTheme;
  DialogThemeData dialogTheme;
  SnackBarThemeData snackBarTheme;
  ToggleThemeData toggleTheme;
  PopupMenuThemeData popupMenuTheme;
  InputDecorationThemeData inputDecorationTheme;
  SliderThemeData sliderTheme;
  TooltipThemeData tooltipTheme;
  double scrollbarThumbRadius = 0;
  AppBarThemeData appBarTheme;
  ButtonStyle textButton;
  ButtonStyle outlinedButton;
  ButtonStyle elevatedButton;
  ThemeExtensions extensions;
};

// The theme getters; every theme made by UloTheme carries all four extensions.
struct UloSpacingThemeExtension {
  [[nodiscard]] static const UloSpacingTheme& spacing(const ThemeData& t) {
    return t.extensions.get<UloSpacingTheme>();
  }
};
struct UloShapeThemeExtension {
  [[nodiscard]] static const UloShapeTheme& shape(const ThemeData& t) {
    return t.extensions.get<UloShapeTheme>();
  }
};
struct UloAnimationThemeExtension {
  [[nodiscard]] static const UloAnimationTheme& animation(const ThemeData& t) {
    return t.extensions.get<UloAnimationTheme>();
  }
};
struct UloIconDataThemeExtension {
  [[nodiscard]] static const UloIconDataTheme& iconData(const ThemeData& t) {
    return t.extensions.get<UloIconDataTheme>();
  }
};

}  // namespace ulo
