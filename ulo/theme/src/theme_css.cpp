#include "ulo/theme/theme_css.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ulo {

namespace {
void (*sheetChangingHook)() = nullptr;
unsigned generation = 0;
}  // namespace

void setSheetChangingHook(void (*hook)()) { sheetChangingHook = hook; }

unsigned sheetGeneration() { return generation; }

void sheetChanging() {
  ++generation;
  if (sheetChangingHook != nullptr) sheetChangingHook();
}

namespace {

std::string cssLength(double v) {
  return fmt::format("{:g}px", v);
}

std::string padding(const EdgeInsetsDirectional& e) {
  // GTK 3 has no logical sides in CSS; left-to-right is assumed for start and end.
  return fmt::format("padding: {} {} {} {};", cssLength(e.top), cssLength(e.end), cssLength(e.bottom),
                     cssLength(e.start));
}

// A flat fill in place of the desktop theme's gradients, with a border of the same colour.
std::string fill(Color c) {
  return fmt::format("background-image: none; background-color: {0}; border-color: {0};", cssColor(c));
}

std::string overlay(Color c) {
  return fmt::format("background-image: linear-gradient({0}, {0});", cssColor(c));
}

std::string border(const std::optional<BorderSide>& side) {
  if (!side || side->width <= 0) return "border: none;";
  return fmt::format("border: {} solid {};", cssLength(side->width), cssColor(side->color));
}

void rule(std::string& out, std::string_view selector, std::string_view body) {
  fmt::format_to(std::back_inserter(out), "{} {{ {} }}\n", selector, body);
}

void buttonRules(std::string& out, std::string_view selector, const ButtonStyle& b) {
  const std::string s(selector);
  std::string base = fmt::format(
      "{} min-height: 0; min-width: 0; border-radius: {}; {} color: {}; box-shadow: none; text-shadow: none; "
      "-gtk-icon-shadow: none; background-image: none;",
      padding(b.padding), cssRadius(b.borderRadius), border(b.side), cssColor(b.foreground));
  base += b.background ? fmt::format(" background-color: {};", cssColor(*b.background))
                       : " background-color: transparent;";
  rule(out, s, base);
  rule(out, s + " label, " + s + " image", "color: inherit;");  // icons and text follow the button
  // Later rules win at equal specificity: hovering (also while pressed) beats focus and keyboard press.
  if (b.activeOverlay) rule(out, s + ":focus, " + s + ":active", overlay(*b.activeOverlay));
  if (b.hoverOverlay) rule(out, s + ":hover", overlay(*b.hoverOverlay));
  std::string disabled = fmt::format("color: {}; background-image: none;", cssColor(b.disabledForeground));
  disabled += b.disabledBackground ? fmt::format(" background-color: {};", cssColor(*b.disabledBackground))
                                   : " background-color: transparent;";
  rule(out, s + ":disabled", disabled);
}

// The toolkit's own views (ulo/widgets, ulo/text, ulo/image).
void toolkitRules(std::string& out, const ThemeData& t) {
  const ColorScheme& s = t.colorScheme;
  const UloSpacingTheme* spacing = t.extensions.find<UloSpacingTheme>();
  const UloShapeTheme* shape = t.extensions.find<UloShapeTheme>();
  const double base = spacing ? spacing->base : 16;
  const std::string radius = shape ? cssRadius(shape->borderRadius()) : "0";
  const Color card = t.cardTheme.color;
  const Color onBackground = s.onBackground;

  // Transparent and card buttons: the highlight colour as overlay in every state.
  const std::string variants[] = {"button.transparent", "button.card-button"};
  for (const std::string& v : variants) {
    const bool isCard = v == "button.card-button";
    rule(out, v,
         fmt::format("padding: {0} {0} {0} {0}; border-radius: {1}; border: none; box-shadow: none; "
                     "background-image: none; background-color: {2}; color: {3};",
                     cssLength(base), radius, isCard ? cssColor(card) : "transparent", cssColor(onBackground)));
    rule(out, v + ":hover, " + v + ":active, " + v + ":focus", overlay(t.highlightColor));
    rule(out, v + ":disabled",
         fmt::format("background-color: transparent; background-image: none; color: {};",
                     cssColor(onBackground.withOpacity(0.5))));
  }
  rule(out, "button.transparent.compact", "padding: 0;");

  rule(out, ".list-tile", "background-color: transparent; background-image: none;");
  rule(out, ".list-tile:hover, .list-tile:focus", fmt::format("background-color: {};", cssColor(t.highlightColor)));
  rule(out, ".list-tile.rounded", fmt::format("border-radius: {};", radius));
  rule(out, "label.list-tile-subtitle",
       fmt::format("font-size: {};", cssLength(t.textTheme.titleSmall.fontSize.value_or(14) - 2)));

  // The colour picker's hexadecimal field is dense: 8 pixels inside on every side.
  rule(out, "entry.hex-field", "padding: 8px; min-height: 0;");
  // A filter's switch row titles in the medium title style, at 14 pixels.
  rule(out, ".filter-switch-tile label.title-medium", "font-size: 14px;");
  // A text's column closes with the toolkit's vertical spacer.
  rule(out, ".twitter-text", fmt::format("padding-bottom: {};", cssLength(base)));
  rule(out, ".twitter-text label link:link, .twitter-text label link:visited, label.show-more",
       fmt::format("color: {}; text-decoration-line: none;", cssColor(s.secondary)));
  // A text whose entities keep its own look (a profile text in a row of accounts).
  rule(out, ".twitter-text.plain-entities label link:link, .twitter-text.plain-entities label link:visited",
       "color: inherit; text-decoration-line: none;");
  // A tab's colours at both ends of its selection; the tab blends them by its selection value.
  fmt::format_to(std::back_inserter(out),
                 "@define-color brindle_tab_card {0};\n@define-color brindle_tab_selected_card {0};\n"
                 "@define-color brindle_tab_selected_foreground {1};\n@define-color brindle_tab_foreground {2};\n",
                 cssColor(t.cardTheme.color), cssColor(s.primary), cssColor(s.onBackground));
  rule(out, ".placeholder-box", fmt::format("background-color: {}; border-radius: {};",
                                            cssColor(card), radius));
  rule(out, ".placeholder-box.circle", "border-radius: 9999px;");
  // Under the shimmer the blocks only give the shape; the shimmer's gradient gives the colour.
  rule(out, ".loading-shimmer .placeholder-box", "background-color: #000000;");
  rule(out, ".bottom-sheet-handle", fmt::format("background-color: {}; border-radius: {};",
                                               cssColor(onBackground.withOpacity(0.2)), radius));
  rule(out, ".bottom-sheet",
       fmt::format("background-color: {}; border-radius: {} {} 0 0;", cssColor(s.surface),
                   cssLength(shape ? shape->radius() : 0), cssLength(shape ? shape->radius() : 0)));
  rule(out, "label.primary-text", fmt::format("color: {};", cssColor(s.primary)));
  rule(out, ".chip", fmt::format("background-color: {}; color: {}; border-radius: {}; padding: 2px {};",
                                 cssColor(s.secondary), cssColor(s.onSecondary), radius, cssLength(base / 2)));
  rule(out, ".chip label, .chip image, .chip button", fmt::format("color: {};", cssColor(s.onSecondary)));
  rule(out, ".dialog-surface",
       fmt::format("background-color: {}; border-radius: {};", cssColor(s.surface),
                   cssRadius(t.dialogTheme.shape.borderRadius)));
  rule(out, "spinner", fmt::format("color: {};", cssColor(s.primary)));
  rule(out, ".swatch", "border-radius: 9999px;");
  rule(out, ".animated-number label", "font-feature-settings: \"tnum\";");  // every digit equally wide

  rule(out, ".error-banner", fmt::format("background-color: {}; background-image: none; border-radius: {};",
                                         cssColor(errorBannerColor(t)), radius));
  rule(out, ".error-banner label, .error-banner button", fmt::format("color: {};", cssColor(onBackground)));
  rule(out, ".error-banner image", fmt::format("color: {};", cssColor(s.error)));
}

// Keyboard focus in every theme: GTK draws the outline of the controls that draw their focus (buttons,
// check boxes, switches); rows, fields and text areas get a ring inside their own edge.
void focusRules(std::string& out, const ThemeData& t) {
  const std::string ring = cssColor(focusRingColor(t));
  rule(out, "*:focus",
       fmt::format("outline-color: {}; outline-style: solid; outline-width: 2px; outline-offset: -2px;", ring));
  rule(out, ".list-tile:focus, .focus-within", fmt::format("box-shadow: inset 0 0 0 2px {};", ring));
  rule(out, "entry:focus", fmt::format("border-color: {0}; box-shadow: inset 0 0 0 1px {0};", ring));
}

}  // namespace

Color composite(Color over, Color under) {
  return blend(under.withAlpha(255), over.withAlpha(255), over.alpha() / 255.0);
}

Color focusRingColor(const ThemeData& t) {
  const ColorScheme& s = t.colorScheme;
  const Color page = s.background.withAlpha(255);
  const Color card = composite(t.cardTheme.color, page);
  const auto standsOut = [&](Color c) {
    const double l = relativeLuminance(c);
    return contrastRatio(l, relativeLuminance(page)) >= 3 && contrastRatio(l, relativeLuminance(card)) >= 3;
  };
  for (const Color candidate : {s.primary, s.secondary}) {
    if (standsOut(candidate.withAlpha(255))) return candidate.withAlpha(255);
  }
  return s.onBackground.withAlpha(255);
}

SwitchOffColors switchOffColors(const ThemeData& t) {
  const Color page = t.colorScheme.background.withAlpha(255);
  const Color ink = t.colorScheme.onBackground.withAlpha(255);
  // A light thumb on a grey track; on a dark page the thumb is a light grey, so it never glows.
  const bool light = t.colorScheme.brightness == Brightness::light;
  return {composite(ink.withOpacity(light ? 0.38 : 0.3), page), light ? kWhite : blend(page, ink, 0.7)};
}

Color errorBannerColor(const ThemeData& t) {
  const Color page = t.colorScheme.background.withAlpha(255);
  return composite(t.colorScheme.error.withOpacity(0.16), page);
}

Color chosenRadioColor(Color accent, Color page, Color text) {
  const Color opaqueAccent = accent.withAlpha(255), opaqueText = text.withAlpha(255);
  const double pageLuminance = relativeLuminance(page);
  const Color ring = blend(page.withAlpha(255), opaqueText, 0.6);
  const double needed = std::max(3.0, std::min(4.5, contrastRatio(relativeLuminance(ring), pageLuminance)));
  Color chosen = opaqueAccent;
  for (int step = 1; step <= 10 && contrastRatio(relativeLuminance(chosen), pageLuminance) < needed; ++step) {
    chosen = blend(opaqueAccent, opaqueText, step / 10.0);
  }
  return chosen;
}

std::string cssString(std::string_view family) {
  std::string out = "\"";
  for (char c : family) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += ' ';  // a line break would end the string in CSS
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string cssTextStyle(const TextStyle& style) {
  std::string out;
  if (style.fontFamily && !style.fontFamily->empty()) {
    out += "font-family: " + cssString(*style.fontFamily);
    for (const std::string& fallback : style.fontFamilyFallback) {
      if (!fallback.empty()) out += ", " + cssString(fallback);
    }
    out += "; ";
  }
  if (style.fontSize) out += fmt::format("font-size: {}; ", cssLength(*style.fontSize));
  if (style.fontWeight) out += fmt::format("font-weight: {}; ", *style.fontWeight);
  if (style.letterSpacing) out += fmt::format("letter-spacing: {}; ", cssLength(*style.letterSpacing));
  if (style.color) out += fmt::format("color: {}; ", cssColor(*style.color));
  // GTK 3 style sheets have no line height; labels keep Pango's default spacing.
  if (!out.empty()) out.pop_back();
  return out;
}

std::string cssRadius(const BorderRadius& r) {
  return fmt::format("{} {} {} {}", cssLength(r.topLeft), cssLength(r.topRight), cssLength(r.bottomRight),
                     cssLength(r.bottomLeft));
}

std::string themeCss(const ThemeData& t) {
  const ColorScheme& s = t.colorScheme;
  std::string out;
  out.reserve(8192);

  TextStyle windowText = t.textTheme.bodyMedium;
  windowText.color = std::nullopt;  // the page's foreground colour applies to plain text
  rule(out, "window, .background",
       fmt::format("background-color: {}; color: {}; {}", cssColor(s.background), cssColor(s.onBackground),
                   cssTextStyle(windowText)));
  for (const TextTheme::Slot& slot : TextTheme::kSlots) {
    rule(out, fmt::format("label.{}, .{} label", slot.cssClass, slot.cssClass),
         cssTextStyle(t.textTheme.*slot.member));
  }
  rule(out, "image, .icon",
       fmt::format("color: {}; opacity: {:g};", cssColor(t.iconTheme.color), t.iconTheme.opacity));
  rule(out, "separator",
       fmt::format("background-color: {}; min-width: 1px; min-height: 1px;", cssColor(t.dividerColor)));
  rule(out, "*:selected", fmt::format("background-color: {};", cssColor(t.highlightColor)));
  // Selected text: the primary colour with its own text colour, readable in every theme.
  rule(out, "selection, entry selection, label selection, textview text selection",
       fmt::format("background-color: {}; color: {};", cssColor(s.primary.withAlpha(255)), cssColor(s.onPrimary)));

  rule(out, ".card",
       fmt::format("background-color: {}; border-radius: {}; {} margin: 0; box-shadow: none;",
                   cssColor(t.cardTheme.color), cssRadius(t.cardTheme.shape.borderRadius),
                   border(t.cardTheme.shape.side)));
  // The chosen card of a list of choices (font families): a one-pixel border in the primary colour.
  rule(out, ".card.selected-card", fmt::format("border: 1px solid {};", cssColor(s.primary)));
  rule(out, "dialog decoration, messagedialog decoration, .dialog",
       fmt::format("border-radius: {};", cssRadius(t.dialogTheme.shape.borderRadius)));

  const SnackBarThemeData& bar = t.snackBarTheme;
  // A see-through bar colour lies over the page's background colour: the bar floats over the page, and
  // the page's own text must not show through its message.
  rule(out, ".snackbar",
       fmt::format("background-color: {0}; background-image: linear-gradient({1}, {1}); border-radius: {2}; "
                   "box-shadow: none;",
                   cssColor(s.background.withAlpha(255)), cssColor(bar.backgroundColor),
                   cssRadius(bar.shape.borderRadius)));
  if (bar.contentTextStyle) rule(out, ".snackbar label", cssTextStyle(*bar.contentTextStyle));
  rule(out, ".snackbar button, .snackbar button label",
       fmt::format("color: {};", cssColor(bar.actionTextColor)));
  if (bar.disabledActionTextColor) {
    rule(out, ".snackbar button:disabled, .snackbar button:disabled label",
         fmt::format("color: {};", cssColor(*bar.disabledActionTextColor)));
  }

  const ToggleThemeData& toggles = t.toggleTheme;
  rule(out, "check:checked", fill(toggles.radioSelectedFill) + fmt::format(" color: {};", cssColor(s.onPrimary)));
  // A radio is a ring while off and the accent's ring round the accent's dot while on, on the page's own
  // colour: the desktop theme's white disc would read as the chosen one on a dark page.
  rule(out, "radio",
       fmt::format("background-image: none; background-color: transparent; border: 2px solid {}; box-shadow: none; "
                   "-gtk-icon-shadow: none;",
                   cssColor(s.onBackground.withOpacity(0.6))));
  rule(out, "radio:checked",
       fmt::format("border-color: {0}; color: {0};",
                   cssColor(chosenRadioColor(toggles.radioSelectedFill, s.background, s.onBackground))));
  const SwitchOffColors off = switchOffColors(t);
  rule(out, "switch", fill(off.track) + " box-shadow: none;");
  rule(out, "switch slider", fill(off.thumb) +
                                 fmt::format(" border: 1px solid {}; box-shadow: none;",
                                             cssColor(s.onBackground.withOpacity(0.25))));
  rule(out, "switch image", "color: transparent;");  // GTK's I and O marks stay off the track
  rule(out, "switch:checked", fill(toggles.switchSelectedTrack));
  rule(out, "switch:checked slider", fill(toggles.switchSelectedThumb));

  const PopupMenuThemeData& menu = t.popupMenuTheme;
  rule(out, "popover, menu, .popup-menu",
       fmt::format("background-color: {}; color: {}; border-radius: {}; box-shadow: none;",
                   cssColor(menu.color), cssColor(menu.textColor), cssRadius(menu.shape.borderRadius)));
  rule(out, "menu menuitem, popover label, .popup-menu label",
       fmt::format("color: {};", cssColor(menu.textColor)));

  const InputDecorationThemeData& input = t.inputDecorationTheme;
  const BorderSide side = input.side.value_or(BorderSide{s.onBackground, 1});
  rule(out, "entry",
       fmt::format("{} border-radius: {}; {} background-color: transparent; background-image: none; "
                   "box-shadow: none; color: {}; caret-color: {}; min-height: 0;",
                   padding(input.contentPadding), cssRadius(input.borderRadius), border(side),
                   cssColor(s.onBackground), cssColor(s.primary)));
  // A field with a button inside (clear, add): the row draws the field's frame, the entry inside it none.
  rule(out, ".field-with-suffix",
       fmt::format("border-radius: {}; {} background-color: transparent;", cssRadius(input.borderRadius), border(side)));
  rule(out, ".field-with-suffix entry, .field-with-suffix entry:focus",
       "border: none; box-shadow: none; background-color: transparent;");
  rule(out, ".field-with-suffix button",
       fmt::format("margin-right: {};", cssLength(input.contentPadding.end / 2)));
  // Text areas take the page's text colour (the desktop theme's own is black whatever the page).
  rule(out, "textview, textview text",
       fmt::format("color: {}; caret-color: {};", cssColor(s.onBackground), cssColor(s.primary)));

  const SliderThemeData& slider = t.sliderTheme;
  rule(out, "scale highlight", fill(slider.activeTrackColor));
  rule(out, "scale slider", fill(slider.thumbColor) + " box-shadow: none;");
  // The value keeps the indicator's box whether it shows or not (nothing moves when it appears); while a
  // slider shows its value (class "value-shown") it stands on the indicator: a paddle of the indicator
  // colour, round above and narrowing towards the thumb, in the indicator's text style.
  rule(out, "scale value",
       cssTextStyle(slider.valueIndicatorTextStyle.merge({.color = s.onBackground})) +
           " border-radius: 16px 16px 4px 4px; padding: 4px 12px;");
  rule(out, "scale.value-shown value",
       fmt::format("{} background-color: {};", cssTextStyle(slider.valueIndicatorTextStyle),
                   cssColor(slider.valueIndicatorColor)));

  const TooltipThemeData& tip = t.tooltipTheme;
  rule(out, "tooltip, tooltip.background",
       fmt::format("background-color: {}; border-radius: {}; {} box-shadow: none; text-shadow: none;",
                   cssColor(tip.color), cssRadius(tip.borderRadius), padding(tip.padding)));
  rule(out, "tooltip label, tooltip *", cssTextStyle(tip.textStyle));

  rule(out, "scrollbar slider", fmt::format("border-radius: {};", cssLength(t.scrollbarThumbRadius)));

  const AppBarThemeData& appBar = t.appBarTheme;
  rule(out, "headerbar, .app-bar",
       fmt::format("background-color: {}; background-image: none; color: {}; box-shadow: none; border: none;",
                   cssColor(appBar.backgroundColor),
                   cssColor(appBar.foregroundColor.value_or(s.onBackground))));

  buttonRules(out, "button", t.textButton);
  buttonRules(out, "button.outlined", t.outlinedButton);
  buttonRules(out, "button.elevated", t.elevatedButton);
  toolkitRules(out, t);
  focusRules(out, t);
  return out;
}

}  // namespace ulo
