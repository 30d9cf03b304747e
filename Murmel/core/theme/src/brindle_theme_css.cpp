#include "murmel/theme/brindle_theme_css.h"

#include <fmt/format.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include "murmel/log/logger.h"
#include "ulo/theme/theme_css.h"

namespace murmel {
namespace {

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
      ".tweet-action {{ padding: 4px 6px; min-height: 0; }}\n"
      ".tweet-card frame, .tweet-card frame > border {{ margin: 0; padding: 0; border-width: 0; }}\n"
      ".tweet-sheet-destructive {{ color: {error}; font-weight: 700; }}\n"
      ".tweet-verified {{ color: {primary}; }}\n",
      fmt::arg("card", ulo::cssColor(t.cardTheme.color)), fmt::arg("r", radius),
      fmt::arg("divider", ulo::cssColor(t.dividerColor)), fmt::arg("primary", ulo::cssColor(t.colorScheme.primary)),
      fmt::arg("error", ulo::cssColor(t.colorScheme.error)));
}

}  // namespace

std::string brindleThemeCss(const BrindleTheme& theme) {
  const BrindleThemeColors& c = theme.colors();
  std::string out = ulo::themeCss(theme.themeData());

  if (c.backgroundColors.size() == 1) {
    fmt::format_to(std::back_inserter(out),
                   ".brindle-scaffold {{ background-color: {}; background-image: none; }}\n",
                   ulo::cssColor(c.backgroundColors.front()));
  } else {
    std::string stops;
    for (const ulo::Color color : c.backgroundColors) stops += ", " + ulo::cssColor(color);
    fmt::format_to(
        std::back_inserter(out),
        ".brindle-scaffold {{ background-color: {}; background-image: linear-gradient(to bottom{}); }}\n",
        ulo::cssColor(c.averageBackgroundColor), stops);
  }
  colorRule(out, "favorite", c.favorite);
  colorRule(out, "retweet", c.retweet);
  colorRule(out, "translate", c.translate);
  colorRule(out, "bookmark-active", c.bookmark);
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

BrindleThemeCssProvider::BrindleThemeCssProvider() = default;

BrindleThemeCssProvider::~BrindleThemeCssProvider() {
  if (!provider_) return;
  if (auto screen = Gdk::Screen::get_default())
    Gtk::StyleContext::remove_provider_for_screen(screen, provider_);
}

bool BrindleThemeCssProvider::apply(const BrindleTheme& theme) {
  std::string sheet = brindleThemeCss(theme);
  // The same sheet again (the theme not in use changed) would restyle every widget for nothing.
  if (provider_ && sheet == sheet_) return true;
  const bool first = !provider_;
  if (first) provider_ = Gtk::CssProvider::create();
  // Boxes out of view hide their content before GTK marks every style stale: hidden, it is restyled
  // when it comes into view instead of in the next frame.
  ulo::sheetChanging();
  // The installed provider takes the new sheet in place: one change, so GTK invalidates every widget's
  // style once (a removal and an addition invalidated them twice). Parsed once: a refused sheet puts the
  // previous one back, so the running window is never left half-styled.
  try {
    provider_->load_from_data(sheet);
  } catch (const Glib::Error& error) {
    log::Logger::get("BrindleThemeCssProvider").severe("unable to load the theme style sheet", error.what().raw());
    if (first) {
      provider_.reset();
    } else {
      provider_->load_from_data(sheet_);
    }
    return false;
  }
  if (first) {
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider_,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  sheet_ = std::move(sheet);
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
