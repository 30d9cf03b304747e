/*
 * Builds the style sheet of the home widgets from the theme and keeps it loaded for the default
 * screen. Installing creates one provider and one theme subscription for a container; the
 * subscription's callback runs homeCss and loads the result into that same provider, so a new
 * theme restyles the widgets without building them again.
 */
#include "murmel/home/home_style.h"

#include <fmt/format.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <map>

#include "murmel/startup/theme_providers.h"
#include "ulo/theme/shape_theme.h"
#include "ulo/theme/theme_css.h"
#include "ulo/theme/theme_data.h"

namespace murmel::home {
namespace {

std::string homeCss(const BrindleTheme& theme) {
  const ulo::ColorScheme& s = theme.themeData().colorScheme;
  const double radius = ulo::UloShapeThemeExtension::shape(theme.themeData()).radius();
  const std::string onBackground = ulo::cssColor(s.onBackground);
  // The CSS text is a format string: braces that belong to CSS are doubled, and a name in single
  // braces needs a matching fmt::arg, whatever the order of the arguments. A gradient from a
  // colour to itself paints a flat layer over background-color, which is how two colours are
  // stacked in the tab bar. The side padding there is half the theme's: 16 gives 8px.
  return fmt::format(
      R"css(
.navigation-rail {{ padding: 8px 10px; }}
.navigation-rail button.rail-destination {{
  min-width: 36px; min-height: 24px; padding: 6px 8px; margin: 2px 0; border-radius: {radius}px;
  border: none; box-shadow: none; background-image: none; background-color: transparent; color: {fg}; }}
.navigation-rail button.rail-destination:hover {{ background-color: {hover}; }}
.navigation-rail button.rail-destination.current {{ background-color: {secondary}; color: {onSecondary}; }}
.navigation-rail button.rail-destination.current image {{ color: {onSecondary}; }}
.navigation-rail button.rail-destination:focus {{ box-shadow: 0 0 0 2px {focus}; }}
.home-tab-bar {{ background-color: {page}; background-image: linear-gradient({alternate}, {alternate});
  border-radius: 10px; padding: 0 {small}px;
  box-shadow: 0 2px 10px alpha(black, 0.18), 0 0 0 1px {divider}; }}
.home-tab-bar button.home-tab {{ border: none; box-shadow: none; background-image: none; background-color: transparent;
  padding: 0; margin: 0; min-height: 0; min-width: 0; border-radius: {radius}px; }}
.home-tab-bar button.home-tab .brindle-tab {{ background-color: transparent; color: {fg}; }}
.home-tab-bar button.home-tab .brindle-tab label, .home-tab-bar button.home-tab .brindle-tab image {{ color: {fg}; }}
.home-tab-bar button.home-drawer-tab .brindle-tab {{ background-color: {alternate}; }}
.home-tab-bar button.home-tab:hover .brindle-tab {{ background-color: {hover}; }}
.home-tab-bar button.home-tab .brindle-tab.selected {{ background-color: {primary}; }}
.home-tab-bar button.home-tab .brindle-tab.selected label,
.home-tab-bar button.home-tab .brindle-tab.selected image {{ color: {onPrimary}; }}
.home-tab-bar button.home-tab:focus {{ box-shadow: 0 0 0 2px {focus}; }}
.home-tab-bar button.home-tab .brindle-tab label {{ font-size: 15px; }}
label.home-tab-glyph {{ font-size: 15px; }}
.home-drawer-card {{ background-color: {alternate}; border-radius: {radius}px; }}
.home-customization-card {{ background-color: {alternate}; border-radius: {radius}px; padding: 4px 8px; }}
.home-customization-card.hidden-entry {{ opacity: 0.6; }}
.home-add-list {{ border: 1px solid {divider}; border-radius: {radius}px; }}
)css",
      fmt::arg("radius", radius), fmt::arg("fg", onBackground),
      fmt::arg("hover", ulo::cssColor(s.onBackground.withOpacity(0.08))), fmt::arg("secondary", ulo::cssColor(s.secondary)),
      fmt::arg("onSecondary", ulo::cssColor(s.onSecondary)), fmt::arg("primary", ulo::cssColor(s.primary)),
      fmt::arg("onPrimary", ulo::cssColor(s.onPrimary)),
      fmt::arg("alternate", ulo::cssColor(theme.colors().alternateCardColor)),
      // The bar floats over the pages: its see-through card colour lies on the page's own colour, so no
      // text scrolling under it shows through.
      // Outside the control, so it shows on a selected (filled) tab too.
      fmt::arg("focus", ulo::cssColor(ulo::focusRingColor(theme.themeData()))),
      fmt::arg("page", ulo::cssColor(s.background.withAlpha(255))),
      fmt::arg("small", theme.padding() / 2), fmt::arg("divider", ulo::cssColor(s.onBackground.withOpacity(0.15))));
}

// Keeps the provider together with the subscription that refills it, so both last as long as their
// entry in the map.
struct HomeStyle {
  Glib::RefPtr<Gtk::CssProvider> provider;
  state::Subscription theme;
};

}  // namespace

// A second call with the same container does nothing. Without a default screen nothing is
// recorded, so a later call can still install the sheet.
void installHomeStyle(state::ProviderContainer& container) {
  // One sheet per container: the window's whole life.
  static std::map<state::ProviderContainer*, HomeStyle> installed;
  auto screen = Gdk::Screen::get_default();
  if (!screen || installed.contains(&container)) return;
  HomeStyle& style = installed[&container];
  style.provider = Gtk::CssProvider::create();
  // One step above the application priority, so these rules win over sheets added at exactly that
  // priority, whichever was added first.
  Gtk::StyleContext::add_provider_for_screen(screen, style.provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  // The callback captures this reference-counted copy, so it holds the provider itself and does
  // not rely on the reference into the map.
  auto provider = style.provider;
  style.theme = container.listen(
      brindleThemeProvider,
      [provider](const BrindleTheme& theme) {
        try {
          // Loading again replaces the provider's earlier rules instead of adding to them, so no
          // colours of the former theme linger.
          provider->load_from_data(homeCss(theme));
        } catch (const Glib::Error&) {
          // A sheet GTK refuses leaves the previous one; nothing of the screen breaks.
        }
      },
      true);
}

}  // namespace murmel::home
