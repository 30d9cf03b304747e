#include "ulo/theme/theme_css.h"

#include <fmt/format.h>

#include <cmath>

namespace ulo {
namespace {

std::string px(double v) {
  return fmt::format("{:g}px", v);
}

std::string padding(const EdgeInsetsDirectional& e) {
  // GTK 3 has no logical sides in CSS; left-to-right is assumed for start and end.
  return fmt::format("padding: {} {} {} {};", px(e.top), px(e.end), px(e.bottom), px(e.start));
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
  return fmt::format("border: {} solid {};", px(side->width), cssColor(side->color));
}

void rule(std::string& out, std::string_view selector, std::string_view body) {
  fmt::format_to(std::back_inserter(out), "{} {{ {} }}\n", selector, body);
}

void buttonRules(std::string& out, std::string_view selector, const ButtonStyle& b) {
  const std::string s(selector);
  std::string base = fmt::format(
      "{} min-height: 0; min-width: 0; border-radius: {}; {} color: {}; box-shadow: none; text-shadow: none; "
      "-gtk-icon-shadow: none; background-image: none; outline-color: transparent;",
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

}  // namespace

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
  if (style.fontSize) out += fmt::format("font-size: {}; ", px(*style.fontSize));
  if (style.fontWeight) out += fmt::format("font-weight: {}; ", *style.fontWeight);
  if (style.letterSpacing) out += fmt::format("letter-spacing: {}; ", px(*style.letterSpacing));
  if (style.color) out += fmt::format("color: {}; ", cssColor(*style.color));
  // GTK 3 style sheets have no line height; labels keep Pango's default spacing.
  if (!out.empty()) out.pop_back();
  return out;
}

std::string cssRadius(const BorderRadius& r) {
  return fmt::format("{} {} {} {}", px(r.topLeft), px(r.topRight), px(r.bottomRight), px(r.bottomLeft));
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
  rule(out, "selection, *:selected", fmt::format("background-color: {};", cssColor(t.highlightColor)));

  rule(out, ".card",
       fmt::format("background-color: {}; border-radius: {}; {} margin: 0; box-shadow: none;",
                   cssColor(t.cardTheme.color), cssRadius(t.cardTheme.shape.borderRadius),
                   border(t.cardTheme.shape.side)));
  rule(out, "dialog decoration, messagedialog decoration, .dialog",
       fmt::format("border-radius: {};", cssRadius(t.dialogTheme.shape.borderRadius)));

  const SnackBarThemeData& bar = t.snackBarTheme;
  rule(out, ".snackbar",
       fmt::format("background-color: {}; border-radius: {}; box-shadow: none;",
                   cssColor(bar.backgroundColor), cssRadius(bar.shape.borderRadius)));
  if (bar.contentTextStyle) rule(out, ".snackbar label", cssTextStyle(*bar.contentTextStyle));
  rule(out, ".snackbar button, .snackbar button label",
       fmt::format("color: {};", cssColor(bar.actionTextColor)));
  if (bar.disabledActionTextColor) {
    rule(out, ".snackbar button:disabled, .snackbar button:disabled label",
         fmt::format("color: {};", cssColor(*bar.disabledActionTextColor)));
  }

  const ToggleThemeData& toggles = t.toggleTheme;
  rule(out, "radio:checked, check:checked",
       fill(toggles.radioSelectedFill) + fmt::format(" color: {};", cssColor(s.onPrimary)));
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
                   "box-shadow: none; color: {}; caret-color: {};",
                   padding(input.contentPadding), cssRadius(input.borderRadius), border(side),
                   cssColor(s.onBackground), cssColor(s.primary)));
  rule(out, "entry:focus",
       fmt::format("border-color: {}; box-shadow: inset 0 0 0 1px {};", cssColor(s.primary),
                   cssColor(s.primary)));

  const SliderThemeData& slider = t.sliderTheme;
  rule(out, "scale highlight", fill(slider.activeTrackColor));
  rule(out, "scale slider", fill(slider.thumbColor) + " box-shadow: none;");
  rule(out, "scale value", cssTextStyle(slider.valueIndicatorTextStyle.merge({.color = s.onBackground})));

  const TooltipThemeData& tip = t.tooltipTheme;
  rule(out, "tooltip, tooltip.background",
       fmt::format("background-color: {}; border-radius: {}; {} box-shadow: none; text-shadow: none;",
                   cssColor(tip.color), cssRadius(tip.borderRadius), padding(tip.padding)));
  rule(out, "tooltip label, tooltip *", cssTextStyle(tip.textStyle));

  rule(out, "scrollbar slider", fmt::format("border-radius: {};", px(t.scrollbarThumbRadius)));

  const AppBarThemeData& appBar = t.appBarTheme;
  rule(out, "headerbar, .app-bar",
       fmt::format("background-color: {}; background-image: none; color: {}; box-shadow: none; border: none;",
                   cssColor(appBar.backgroundColor),
                   cssColor(appBar.foregroundColor.value_or(s.onBackground))));

  buttonRules(out, "button", t.textButton);
  buttonRules(out, "button.outlined", t.outlinedButton);
  buttonRules(out, "button.elevated", t.elevatedButton);
  return out;
}

}  // namespace ulo
