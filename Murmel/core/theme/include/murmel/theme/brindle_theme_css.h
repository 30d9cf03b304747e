#pragma once
// The built theme as a GTK style sheet, and the provider that keeps the running window in it: apply()
// a new theme and every view restyles at once.
//
// Beyond the toolkit's classes (see ulo/theme/theme_css.h) the sheet offers: ".brindle-scaffold" (the
// page background, a vertical gradient of the background colours), ".favorite", ".retweet" and
// ".translate" (action colours), ".error-text", ".alternate-card", ".solid-card-1" and ".solid-card-2", and
// the tweet cards' own classes (".tweet-card", ".tweet-quote", ".tweet-action" ...), and those of the
// screens that style parts of their own (".user-page-*", ".list-pin-*", ".live-*", ".video-popup-*",
// ".filter-*", ".media-grid*", ".navigation-rail", ".home-*", ".compose-*"): no screen loads a sheet
// built from the theme, which would keep the colours of the theme it was built in.

#include <glibmm/refptr.h>

#include <string>
#include <string_view>

#include "murmel/theme/brindle_theme.h"

namespace Gtk {
class CssProvider;
class Widget;
}

namespace murmel {

[[nodiscard]] std::string brindleThemeCss(const BrindleTheme& theme);

// A sheet as its rules with every colour replaced by a name (in the order they come: "@brindle_colour_0",
// ...) and the @define-color list of those names. Sheets that differ in their colours only have the same
// rules. A colour inside a quoted string is left alone.
struct NamedColourSheet {
  std::string rules;
  std::string colours;
};
// The names are numbered from `first`.
[[nodiscard]] NamedColourSheet nameColours(std::string_view sheet, std::size_t first = 0);

// brindleThemeCss() as the window's provider loads it: the theme's rules and the screens' own (the
// user, list, live, filter, home and compose pages, the rail, the media grid), both the same for themes
// that differ in their colours only, and the colours of both with the page background's rule.
struct BrindleThemeSheets {
  std::string rules;
  std::string screenRules;
  std::string colours;
};
[[nodiscard]] BrindleThemeSheets brindleThemeSheets(const BrindleTheme& theme);

class BrindleThemeCssProvider {
 public:
  // Nothing is installed until the first apply(). Needs a display.
  BrindleThemeCssProvider();
  ~BrindleThemeCssProvider();
  BrindleThemeCssProvider(const BrindleThemeCssProvider&) = delete;
  BrindleThemeCssProvider& operator=(const BrindleThemeCssProvider&) = delete;

  // Installs the theme's sheet on the default screen above the desktop theme, in place of the previous
  // one (boxes out of view restyle when they come into view: ulo::DeferredStyleBox). Returns false (and
  // logs, keeping the previous sheet) when GTK refused the sheet.
  bool apply(const BrindleTheme& theme);

 private:
  struct Sheet {
    Glib::RefPtr<Gtk::CssProvider> provider;
    std::string sheet;  // the sheet installed
  };
  // A change of theme reloads `colours_` only; the rules change with the text size, the fonts or the
  // number of background colours.
  Sheet colours_;
  Sheet rules_;
  Sheet screenRules_;
};

// A theme's sheet on one part of the window only (a preview drawn in a theme other than the window's):
// GTK 3 sheets otherwise apply to the whole screen. The sheet goes on every widget below the root, above
// the window's own; attach() again after adding widgets. A new apply() restyles them all at once.
class ScopedThemeCss {
 public:
  ScopedThemeCss();
  ~ScopedThemeCss();
  ScopedThemeCss(const ScopedThemeCss&) = delete;
  ScopedThemeCss& operator=(const ScopedThemeCss&) = delete;

  // False (logged, the previous sheet kept) when GTK refused the sheet. `extra`: rules of the part's own
  // in the same theme, after the theme's.
  bool apply(const BrindleTheme& theme, std::string_view extra = {});
  void attach(Gtk::Widget& root);

 private:
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

}  // namespace murmel
