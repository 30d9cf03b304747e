#pragma once
// BrindleApp: the root view. It shows the router of the running edition inside the overlay host (the
// layer of message bars, dialogs, toasts and the loading overlay), keeps the window in the light or
// the dark theme as the platform brightness says, loads the texts for the chosen language (or the
// system's), and handles the keyboard shortcuts.
//
// It watches the platform brightness, both themes, the locale preferences and the router; a change
// of any of them takes effect at once (a new router replaces the view of the old one); a new theme fades
// in over the window's last picture.

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/l10n/locale.h"
#include "murmel/router/router_view.h"
#include "murmel/services/overlay_host.h"
#include "murmel/state/container.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/theme_fade.h"
#include "ulo/color/color.h"

namespace murmel {

class BrindleApp : public Gtk::Box {
 public:
  // The 19 supported locales, English first.
  [[nodiscard]] static const std::vector<l10n::Locale>& supportedLocales();

  explicit BrindleApp(state::ProviderContainer& container);
  ~BrindleApp() override;

  // The application's name: the package's when its information was known at the last build, else "Murmel".
  [[nodiscard]] const std::string& title() const noexcept { return title_; }
  [[nodiscard]] ulo::Brightness themeMode() const noexcept { return themeMode_; }
  [[nodiscard]] const std::string& themeName() const noexcept { return themeName_; }
  [[nodiscard]] const l10n::Locale& locale() const noexcept { return locale_; }
  [[nodiscard]] router::RouterView* routerView() const noexcept { return routerView_; }
  [[nodiscard]] OverlayHost& overlay() const noexcept { return *overlay_; }
  // The fade from the window's last picture to a new theme.
  [[nodiscard]] const ThemeFade& themeFade() const noexcept { return fade_; }

 protected:
  void on_realize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void build();
  void showRouter(const std::shared_ptr<router::Router>& router);
  void destroyReplaced();
  bool onKeyPress(GdkEventKey* event);
  bool onButtonPress(GdkEventButton* event);

  state::ProviderContainer& container_;
  OverlayHost* overlay_ = nullptr;
  router::RouterView* routerView_ = nullptr;
  // Router views replaced by a new one, taken out and destroyed on the next turn of the loop.
  std::vector<Gtk::Widget*> replaced_;
  sigc::connection replacedIdle_;
  BrindleThemeCssProvider css_;
  ThemeFade fade_;
  std::optional<BrindleTheme> shownTheme_;  // the theme the window is drawn in
  std::string title_ = "Murmel";
  ulo::Brightness themeMode_ = ulo::Brightness::light;
  std::string themeName_;
  l10n::Locale locale_{"en", std::nullopt, std::nullopt};
  std::vector<state::Subscription> subscriptions_;
  state::Subscription pageChanges_;
  sigc::connection keys_;
  sigc::connection focusMoved_;
};

}  // namespace murmel
