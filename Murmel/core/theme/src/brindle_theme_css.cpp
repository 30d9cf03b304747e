#include "murmel/theme/brindle_theme_css.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include <fmt/format.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include "murmel/log/logger.h"
#include "ulo/theme/theme_css.h"

namespace murmel {
namespace {

// A bookmarked tweet's bookmark is the red accent in every theme.
constexpr ulo::Color kRedAccent{0xFFFF5252};

void colorRule(std::string& out, std::string_view cls, ulo::Color color) {
  fmt::format_to(std::back_inserter(out), ".{0}, .{0} label, .{0} image {{ color: {1}; }}\n", cls,
                 ulo::cssColor(color));
}

// The tweet cards' look. In the one sheet of the window: a new theme restyles every card with it.
void tweetCardRules(std::string& out, const ulo::ThemeData& t) {
  const double radius = ulo::UloShapeThemeExtension::shape(t).radius();
  fmt::format_to(
      std::back_inserter(out),
      ".tweet-card {{ background-color: {card}; border-radius: {r}px; }}\n"
      ".tweet-quote {{ border: 1px solid {divider}; border-radius: {r}px; }}\n"
      // The action buttons and the top row's "more" button: the base spacing above and below the glyph.
      ".tweet-action, .tweet-more {{ padding: {base}px 0; min-height: 0; }}\n"
      // A count in its done state (liked, retweeted, bookmarked, translated) is bold as well as coloured.
      ".tweet-action.favorite label, .tweet-action.retweet label, .tweet-action.bookmark-active label, "
      ".tweet-action.translate label {{ font-weight: 700; }}\n"
      ".tweet-card frame, .tweet-card frame > border {{ margin: 0; padding: 0; border-width: 0; }}\n"
      ".tweet-sheet-destructive {{ color: {error}; font-weight: 700; }}\n"
      ".tweet-verified {{ color: {primary}; }}\n",
      fmt::arg("card", ulo::cssColor(t.cardTheme.color)), fmt::arg("r", radius),
      fmt::arg("base", ulo::UloSpacingThemeExtension::spacing(t).base),
      fmt::arg("divider", ulo::cssColor(t.dividerColor)), fmt::arg("primary", ulo::cssColor(t.colorScheme.primary)),
      fmt::arg("error", ulo::cssColor(t.colorScheme.error)));
}

// The page background: a gradient of the theme's colours top to bottom (one colour drawn as a gradient of it
// twice). The colours are named too ("page_background_0" ...): the app bar continues the gradient from them.
// A new theme's colours glide in over the short duration: GTK blends two gradients of as many stops colour
// by colour (one colour written twice keeps a one-colour theme's change a blend too), and fades between
// gradients of different lengths.
void scaffoldRule(std::string& out, const BrindleTheme& theme) {
  const BrindleThemeColors& c = theme.colors();
  for (std::size_t i = 0; i < c.backgroundColors.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "@define-color page_background_{} {};\n", i,
                   ulo::cssColor(c.backgroundColors[i]));
  }
  std::vector<ulo::Color> stops(c.backgroundColors.begin(), c.backgroundColors.end());
  if (stops.size() == 1) stops.push_back(stops.front());
  std::string gradient;
  for (const ulo::Color color : stops) gradient += ", " + ulo::cssColor(color);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      ulo::UloAnimationThemeExtension::animation(theme.themeData()).short_)
                      .count();
  fmt::format_to(std::back_inserter(out),
                 ".brindle-scaffold {{ background-color: {}; background-image: linear-gradient(to bottom{}); "
                 "transition: background-color {}ms linear, background-image {}ms linear; }}\n",
                 ulo::cssColor(c.averageBackgroundColor), gradient, ms, ms);
}

// The theme's rules; with `scaffold` the page background's rule goes there instead.
std::string themeRules(const BrindleTheme& theme, std::string* scaffold) {
  const BrindleThemeColors& c = theme.colors();
  std::string out = ulo::themeCss(theme.themeData());
  scaffoldRule(scaffold != nullptr ? *scaffold : out, theme);
  // A card's buttons draw their glyphs in the icons' colour, not the buttons' accent; a done toggle takes
  // its own colour from the rules that follow.
  fmt::format_to(std::back_inserter(out), ".tweet-action, .tweet-more {{ color: {}; }}\n",
                 ulo::cssColor(theme.themeData().iconTheme.color));
  colorRule(out, "favorite", c.favorite);
  colorRule(out, "retweet", c.retweet);
  colorRule(out, "translate", c.translate);
  colorRule(out, "bookmark-active", kRedAccent);
  colorRule(out, "error-text", c.error);
  const std::string radius =
      ulo::cssRadius(ulo::UloShapeThemeExtension::shape(theme.themeData()).borderRadius());
  for (const auto& [cls, color] :
       {std::pair{"alternate-card", c.alternateCardColor}, std::pair{"solid-card-1", c.solidCardColor1},
        std::pair{"solid-card-2", c.solidCardColor2}}) {
    fmt::format_to(std::back_inserter(out), ".{} {{ background-color: {}; border-radius: {}; }}\n", cls,
                   ulo::cssColor(color), radius);
  }
  tweetCardRules(out, theme.themeData());
  return out;
}

// The home screens: the rail's current destination in the secondary colour, the floating home tab bar
// on the alternate card colour, the drawer's and the tab customisation's cards.
void homeRules(std::string& out, const BrindleTheme& theme) {
  const ulo::ThemeData& t = theme.themeData();
  const ulo::ColorScheme& s = t.colorScheme;
  const double radius = ulo::UloShapeThemeExtension::shape(t).radius();
  fmt::format_to(
      std::back_inserter(out),
      R"css(.navigation-rail {{ padding: 8px 10px; }}
.navigation-rail button.rail-destination {{
  min-width: 36px; min-height: 24px; padding: 6px 8px; margin: 2px 0; border-radius: {radius}px;
  border: none; box-shadow: none; background-image: none; background-color: transparent; color: {fg}; }}
.navigation-rail button.rail-destination:hover {{ background-color: {hover}; }}
.navigation-rail button.rail-destination.current {{ background-color: {secondary}; color: {onSecondary}; }}
.navigation-rail button.rail-destination.current image {{ color: {onSecondary}; }}
.navigation-rail button.rail-destination:focus {{ box-shadow: 0 0 0 2px {focus}; }}
scrolledwindow.navigation-rail-scroller undershoot.bottom {{
  background-color: transparent; background-image: linear-gradient(to top, {shade}, transparent); }}
scrolledwindow.navigation-rail-scroller undershoot.top {{
  background-color: transparent; background-image: linear-gradient(to bottom, {shade}, transparent); }}
.home-tab-bar {{ background-color: {page}; background-image: linear-gradient({alternate}, {alternate});
  border-radius: 10px; padding: 0 {small}px; }}
.home-tab-bar button.home-tab {{ border: none; box-shadow: none; background-image: none; background-color: transparent;
  padding: 0; margin: 0; min-height: 0; min-width: 0; border-radius: {radius}px; }}
.home-tab-bar button.home-tab:hover {{ background-color: {hover}; }}
@define-color home_tab_card transparent;
@define-color home_drawer_tab_card {alternate};
@define-color home_tab_selected_card {primary};
@define-color home_drawer_tab_selected_card {primary};
@define-color home_tab_selected_foreground {onPrimary};
@define-color home_drawer_tab_selected_foreground {onPrimary};
@define-color home_tab_foreground {fg};
@define-color home_drawer_tab_foreground {fg};
.home-tab-bar button.home-tab:focus {{ box-shadow: 0 0 0 2px {focus}; }}
.home-tab-bar button.home-tab .brindle-tab label {{ font-size: 15px; }}
label.home-tab-glyph {{ font-size: 15px; }}
.home-drawer-card {{ background-color: {alternate}; border-radius: {radius}px; }}
.home-customization-card {{ background-color: {alternate}; border-radius: {radius}px; padding: 4px 8px; }}
.home-customization-card entry.home-tab-name, .home-customization-card entry.home-tab-name:focus,
.home-customization-card entry.home-tab-name:disabled {{
  background-color: transparent; background-image: none; box-shadow: none; outline: none;
  border-style: none none solid none; border-width: 0 0 1px 0; border-color: {themeDivider};
  border-radius: 4px 4px 0 0; padding: 4px 0; }}
.home-add-list {{ border: 1px solid {divider}; border-radius: {radius}px; }}
)css",
      fmt::arg("radius", radius), fmt::arg("fg", ulo::cssColor(s.onBackground)),
      fmt::arg("hover", ulo::cssColor(s.onBackground.withOpacity(0.08))),
      fmt::arg("shade", ulo::cssColor(s.onBackground.withOpacity(0.22))), fmt::arg("secondary", ulo::cssColor(s.secondary)),
      fmt::arg("onSecondary", ulo::cssColor(s.onSecondary)), fmt::arg("primary", ulo::cssColor(s.primary)),
      fmt::arg("onPrimary", ulo::cssColor(s.onPrimary)),
      fmt::arg("alternate", ulo::cssColor(theme.colors().alternateCardColor)),
      // Outside the control, so it shows on a selected (filled) tab too.
      fmt::arg("focus", ulo::cssColor(ulo::focusRingColor(t))),
      // The bar floats over the pages: its see-through card colour lies on the page's own colour, so no
      // text scrolling under it shows through.
      fmt::arg("page", ulo::cssColor(s.background.withAlpha(255))),
      fmt::arg("small", theme.padding() / 2), fmt::arg("divider", ulo::cssColor(s.onBackground.withOpacity(0.15))),
      fmt::arg("themeDivider", ulo::cssColor(t.dividerColor)));
}

// The compose page: its card, the text field, the round post button, the media tiles.
void composeRules(std::string& out, const ulo::ThemeData& t) {
  const auto& s = t.colorScheme;
  fmt::format_to(
      std::back_inserter(out),
      ".compose-card {{ background-color: {card}; border-radius: {r}px; }}\n"
      ".compose-text-field textview, .compose-text-field textview text {{ background-color: transparent; "
      "background-image: none; color: {onCard}; caret-color: {primary}; }}\n"
      ".compose-text-field textview text selection {{ background-color: {selection}; }}\n"
      "label.compose-counter.over-limit, .compose-error, label.compose-error, image.compose-error {{ color: {error}; }}\n"
      "button.compose-post {{ background-image: none; background-color: {primary}; color: {onPrimary}; border: none; "
      "box-shadow: none; border-radius: 9999px; min-width: 40px; min-height: 40px; padding: 0; }}\n"
      "button.compose-post image {{ color: {onPrimary}; opacity: 1; }}\n"
      "button.compose-post:hover {{ background-color: {primaryHover}; }}\n"
      "button.compose-post:disabled {{ background-color: {disabledBack}; }}\n"
      "button.compose-post:disabled image {{ color: {disabledFore}; }}\n"
      "button.compose-action label {{ font-weight: 700; font-size: 18px; color: {secondary}; }}\n"
      "button.compose-action image {{ color: {secondary}; opacity: 1; }}\n"
      ".compose-video {{ background-color: #101418; border-radius: {r}px; }}\n"
      ".compose-video label, .compose-video image {{ color: #ffffff; }}\n"
      "button.compose-remove {{ background-color: rgba(0,0,0,0.6); border-radius: 9999px; }}\n"
      "button.compose-remove image {{ color: #ffffff; opacity: 1; }}\n",
      fmt::arg("card", ulo::cssColor(t.cardTheme.color)), fmt::arg("r", ulo::UloShapeThemeExtension::shape(t).radius()),
      fmt::arg("onCard", ulo::cssColor(s.onBackground)), fmt::arg("selection", ulo::cssColor(t.highlightColor)),
      fmt::arg("primary", ulo::cssColor(s.primary)), fmt::arg("onPrimary", ulo::cssColor(s.onPrimary)),
      fmt::arg("primaryHover", ulo::cssColor(s.primary.withOpacity(0.85))),
      fmt::arg("disabledBack", ulo::cssColor(s.onBackground.withOpacity(0.12))),
      fmt::arg("disabledFore", ulo::cssColor(s.onBackground.withOpacity(0.38))),
      fmt::arg("secondary", ulo::cssColor(s.secondary)), fmt::arg("error", ulo::cssColor(s.error)));
}

// The screens' own classes, above the theme's rules (the window loads them apart, one priority higher):
// a new theme restyles every open screen with them.
void screenRules(std::string& out, const BrindleTheme& theme) {
  const ulo::ThemeData& t = theme.themeData();
  const auto& s = t.colorScheme;
  const double radius = ulo::UloShapeThemeExtension::shape(t).radius();
  // The user page: the banner's tint, the page-coloured ring around the picture, the relationship
  // buttons' tones, the verified badge and the profile's links.
  fmt::format_to(
      std::back_inserter(out),
      ".user-page-banner {{ background-color: {tint}; }}\n"
      ".user-page-avatar {{ background-color: {bg}; border-radius: 9999px; box-shadow: 0 0 0 1px {primary}; }}\n"
      ".user-page-tone-error, .user-page-tone-error label {{ color: {error}; }}\n"
      ".user-page-tone-plain, .user-page-tone-plain label, .user-page-tone-plain image {{ color: {onBg}; }}\n"
      ".user-page-badge {{ color: {primary}; }}\n"
      ".user-page-link label {{ color: {secondary}; font-weight: 700; }}\n"
      // A row's counts: the buttons' own spacing is all there is around them.
      ".user-connections-count flowboxchild {{ padding: 0; }}\n"
      // The live page and its video.
      ".live-card {{ padding: 16px; }}\n"
      ".live-pill {{ background-color: rgba(33,150,243,0.10); border-radius: 20px; padding: 6px 12px; }}\n"
      ".live-pill label {{ font-weight: 700; }}\n"
      ".live-title {{ font-size: 16px; font-weight: 500; }}\n"
      ".live-control, .live-control image {{ color: {primary}; }}\n"
      ".video-popup-frame {{ background-color: #000000; }}\n"
      ".video-popup-buttons button, .video-popup-buttons image {{ color: #ffffff; }}\n"
      // The media engine's controls over the video: white on the video's own dark, whatever the theme.
      ".engine-controls button.engine-controls-button {{ color: #ffffff; background: none; border: none; "
      "box-shadow: none; padding: 6px; min-width: 0; min-height: 0; }}\n"
      ".engine-controls button.engine-controls-button image {{ color: #ffffff; -gtk-icon-shadow: none; }}\n"
      ".engine-controls label.engine-controls-time {{ color: #ffffff; font-size: 14px; }}\n"
      ".engine-controls spinner.engine-controls-spinner {{ color: #ffffff; }}\n"
      ".engine-controls scale.engine-controls-volume trough {{ background-color: rgba(255,255,255,0.24); border: none; "
      "min-height: 3px; }}\n"
      ".engine-controls scale.engine-controls-volume highlight {{ background-color: #ffffff; border: none; }}\n"
      ".engine-controls scale.engine-controls-volume slider {{ background: #ffffff; border: none; box-shadow: none; "
      "min-width: 12px; min-height: 12px; margin: -5px 0; }}\n"
      // The filter pages: "filter-outline" (a border in the divider colour), "filter-card" (the card
      // colour, a 1 px border, in the primary colour with "selected"), "filter-secondary", "filter-error".
      ".filter-outline {{ border: 1px solid {divider}; border-radius: {r}px; }}\n"
      ".filter-outline.card {{ background-color: transparent; }}\n"
      ".filter-card {{ background-color: {card}; border: 1px solid transparent; border-radius: {r}px; }}\n"
      ".filter-card:hover {{ background-image: linear-gradient({hover}, {hover}); }}\n"
      ".filter-card.selected {{ border-color: {primary}; }}\n"
      ".filter-card.broken {{ border-color: {error}; }}\n"
      "label.filter-secondary, .filter-secondary label {{ color: {secondary}; }}\n"
      "label.filter-error, image.filter-error, .filter-error label, .filter-error image {{ color: {error}; }}\n"
      "label.filter-error-text {{ color: {error}; font-size: 12px; }}\n"
      "label.filter-counter {{ font-size: 12px; }}\n"
      // The search filter's hint: its icon in the primary colour, its text the small title 2 smaller in
      // the text colour at 70 %.
      "image.filter-hint-icon {{ color: {primary}; }}\n"
      "label.title-small.filter-hint-text {{ font-size: {hintSize}px; color: {hintText}; }}\n"
      "entry.filter-field {{ border: 1px solid {divider}; border-radius: 4px; }}\n"
      "entry.filter-field.invalid {{ border-color: {error}; }}\n"
      // A field with its label in its outline (the outline is drawn by the field): the label in the
      // hint's colour, smaller once it stands on the outline, in the primary colour while focused.
      "entry.outlined-field-entry {{ border: none; box-shadow: none; background: transparent; }}\n"
      "label.outlined-field-label, label.outlined-field-hint {{ color: {fieldLabel}; }}\n"
      "label.outlined-field-label.floating {{ font-size: 12px; }}\n"
      // A filter entry's label rests at 14 px.
      "label.outlined-field-label.filter-entry-label:not(.floating) {{ font-size: 14px; }}\n"
      "label.outlined-field-label.floating.focused {{ color: {primary}; }}\n"
      // The media grid's marks: the play sign white on a dark disc, readable over any picture; the
      // sensitive cover opaque in the primary colour, as on the cards.
      ".media-grid-play {{ color: #ffffff; background-color: rgba(0, 0, 0, 0.45); border-radius: 9999px; "
      "padding: 12px; -gtk-icon-shadow: none; }}\n"
      ".media-grid .sensitive-cover {{ background-color: {cover}; border-radius: {coverRadius}px; }}\n"
      ".media-grid .sensitive-cover image {{ color: {onPrimary}; }}\n"
      // A video's length on its still: in the theme's corners, padded by half the base spacing across
      // and a third of it up and down.
      ".media-duration {{ border-radius: {r}px; padding: {thirdBase}px {halfBase}px; }}\n"
      // A video bar's buttons: padded by the small spacing on every side.
      "button.media-button.video-bar-button {{ padding: {halfBase}px; }}\n",
      fmt::arg("tint", ulo::cssColor(s.primary.withOpacity(0.18))), fmt::arg("bg", ulo::cssColor(s.background)),
      fmt::arg("primary", ulo::cssColor(s.primary)), fmt::arg("error", ulo::cssColor(s.error)),
      fmt::arg("onBg", ulo::cssColor(s.onBackground)), fmt::arg("secondary", ulo::cssColor(s.secondary)),
      fmt::arg("divider", ulo::cssColor(t.dividerColor)), fmt::arg("r", radius),
      fmt::arg("card", ulo::cssColor(t.cardTheme.color)),
      fmt::arg("hover", ulo::cssColor(s.onBackground.withOpacity(0.04))),
      fmt::arg("cover", ulo::cssColor(s.primary.withOpacity(0.96))),
      fmt::arg("coverRadius", static_cast<int>(radius + 0.5)), fmt::arg("onPrimary", ulo::cssColor(s.onPrimary)),
      fmt::arg("halfBase", theme.padding() / 2), fmt::arg("thirdBase", theme.padding() / 3),
      fmt::arg("hintSize", t.textTheme.titleSmall.fontSize.value_or(14) - 2),
      fmt::arg("hintText", ulo::cssColor(s.onBackground.withOpacity(0.7))),
      fmt::arg("fieldLabel", ulo::cssColor(s.onBackground.withOpacity(0.6))));
  homeRules(out, theme);
  composeRules(out, t);
}

}  // namespace

std::string brindleThemeCss(const BrindleTheme& theme) {
  std::string out = themeRules(theme, nullptr);
  screenRules(out, theme);
  return out;
}

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

NamedColourSheet nameColours(std::string_view sheet, std::size_t first) {
  NamedColourSheet out;
  std::size_t n = first;
  const auto name = [&](std::string_view colour) {
    const std::string id = fmt::format("brindle_colour_{}", n++);
    fmt::format_to(std::back_inserter(out.colours), "@define-color {} {};\n", id, colour);
    out.rules.append("@").append(id);
  };
  char quote = 0;
  int depth = 0;  // inside a block of declarations when 1
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    const char c = sheet[i];
    if (quote != 0) {
      out.rules += c;
      if (c == '\\' && i + 1 < sheet.size()) {
        out.rules += sheet[++i];
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    // A named colour the sheet defines is a colour of the theme: it goes with the colours as it stands.
    if (depth == 0 && sheet.substr(i, 13) == "@define-color") {
      const std::size_t end = sheet.find(';', i);
      if (end != std::string_view::npos) {
        out.colours.append(sheet.substr(i, end + 1 - i)).append("\n");
        i = end;
        if (i + 1 < sheet.size() && sheet[i + 1] == '\n') ++i;
        continue;
      }
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (depth == 1 && c == '#') {
      std::size_t end = i + 1;
      while (end < sheet.size() && isHex(sheet[end])) ++end;
      const std::size_t digits = end - i - 1;
      if (digits == 3 || digits == 6 || digits == 8) {
        name(sheet.substr(i, end - i));
        i = end - 1;
        continue;
      }
    }
    if (depth == 1 && (sheet.substr(i, 5) == "rgba(" || sheet.substr(i, 4) == "rgb(") &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(sheet[i - 1])) || sheet[i - 1] == '-'))) {
      const std::size_t close = sheet.find(')', i);
      if (close != std::string_view::npos) {
        name(sheet.substr(i, close + 1 - i));
        i = close;
        continue;
      }
    }
    out.rules += c;
  }
  return out;
}

BrindleThemeSheets brindleThemeSheets(const BrindleTheme& theme) {
  // The page background's rule has as many colours as the theme has background colours: it goes with
  // the colours. The provider consults that sheet first, so the rule beats every other rule's
  // background on a page, as it did in the whole sheet (no page is also a card or a button).
  std::string scaffold;
  NamedColourSheet named = nameColours(themeRules(theme, &scaffold));
  std::string screens;
  screenRules(screens, theme);
  // Numbered on from the theme's colours: both lists go into the one sheet of colours.
  const auto count = static_cast<std::size_t>(std::count(named.colours.begin(), named.colours.end(), '\n'));
  NamedColourSheet screenNamed = nameColours(screens, count);
  return {std::move(named.rules), std::move(screenNamed.rules), named.colours + screenNamed.colours + scaffold};
}

BrindleThemeCssProvider::BrindleThemeCssProvider() = default;

BrindleThemeCssProvider::~BrindleThemeCssProvider() {
  if (!colours_.provider) return;
  if (auto screen = Gdk::Screen::get_default()) {
    for (Sheet* sheet : {&rules_, &screenRules_, &colours_})
      Gtk::StyleContext::remove_provider_for_screen(screen, sheet->provider);
  }
}

bool BrindleThemeCssProvider::apply(const BrindleTheme& theme) {
  // Themes differ in their colours only: the rules stay loaded and a change of theme parses the list of
  // colours alone. GTK parses a sheet and builds its selector tree anew on each load, and with the whole
  // sheet that was most of what a switch cost outside the restyling.
  BrindleThemeSheets sheets = brindleThemeSheets(theme);
  const std::pair<Sheet*, std::string*> parts[] = {
      {&colours_, &sheets.colours}, {&rules_, &sheets.rules}, {&screenRules_, &sheets.screenRules}};
  const bool first = !colours_.provider;
  // The same sheet again (the theme not in use changed) would restyle every widget for nothing.
  if (!first && std::all_of(std::begin(parts), std::end(parts),
                            [](const auto& part) { return *part.second == part.first->sheet; })) {
    return true;
  }
  if (first) {
    for (const auto& [sheet, text] : parts) sheet->provider = Gtk::CssProvider::create();
  }
  // Boxes out of view hide their content before GTK marks every style stale: hidden, it is restyled
  // when it comes into view instead of in the next frame.
  ulo::sheetChanging();
  // The installed providers take the new sheets in place: one change each, so GTK invalidates every
  // widget's style once per sheet that changed (a removal and an addition invalidated them twice). A
  // refused sheet puts the previous ones back, so the running window is never left half-styled.
  std::vector<Sheet*> loaded;
  try {
    for (const auto& [sheet, text] : parts) {
      if (!first && *text == sheet->sheet) continue;
      loaded.push_back(sheet);
      sheet->provider->load_from_data(*text);
    }
  } catch (const Glib::Error& error) {
    log::Logger::get("BrindleThemeCssProvider").severe("unable to load the theme style sheet", error.what().raw());
    if (first) {
      for (const auto& [sheet, text] : parts) sheet->provider.reset();
    } else {
      for (Sheet* sheet : loaded) sheet->provider->load_from_data(sheet->sheet);
    }
    return false;
  }
  if (first) {
    // Added last, the colours are consulted first among the theme's rules (also when GTK looks a
    // colour's name up). The screens' rules stand one priority above, as the sheets each screen loaded
    // for itself did: they win over the theme's wherever both style a widget.
    const auto screen = Gdk::Screen::get_default();
    Gtk::StyleContext::add_provider_for_screen(screen, rules_.provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Gtk::StyleContext::add_provider_for_screen(screen, colours_.provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Gtk::StyleContext::add_provider_for_screen(screen, screenRules_.provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  }
  for (const auto& [sheet, text] : parts) sheet->sheet = std::move(*text);
  return true;
}

namespace {

void attachTree(GtkWidget* widget, gpointer provider) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), attachTree, provider);
}

}  // namespace

ScopedThemeCss::ScopedThemeCss() : provider_(Gtk::CssProvider::create()) {}

ScopedThemeCss::~ScopedThemeCss() = default;

bool ScopedThemeCss::apply(const BrindleTheme& theme, std::string_view extra) {
  try {
    std::string sheet = brindleThemeCss(theme);
    sheet += extra;
    return provider_->load_from_data(sheet);
  } catch (const Glib::Error& error) {
    log::Logger::get("BrindleThemeCss").warning("a theme's sheet was refused", error.what().raw());
    return false;
  }
}

void ScopedThemeCss::attach(Gtk::Widget& root) {
  // Adding a provider twice to one widget keeps one copy.
  attachTree(root.gobj(), provider_->gobj());
}

}  // namespace murmel
