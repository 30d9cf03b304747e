#pragma once
// The theme page: one card per predefined theme, each drawn in its own theme, marked with a sun when
// it is the account's light theme and a moon when it is the dark one. A click chooses the card's theme
// for the desktop's current style; a long press (or a right click) opens a sheet that chooses it as
// the light or the dark theme. The whole window follows a choice at once. Dynamic and custom themes are
// not offered here: the custom theme editor is reached by its route only.

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "murmel/state/state.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "ulo/color/color.h"
#include "ulo/widgets/long_press.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {

// The card's label: the localised name of a predefined theme; other names as they are.
[[nodiscard]] std::string themeLabel(const std::string& storedName);

// Read by a screen reader as a radio button named by its label, checked while it is the theme in use for
// the desktop's brightness now, described by the sides it is chosen for; its click chooses it.
class ThemeCard : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  struct Actions {
    std::function<void()> onTap, onLongPress;
  };
  // `borderChange`: how long a change of the border takes (the page's short animation).
  ThemeCard(const BrindleTheme& theme, Actions actions, std::chrono::milliseconds borderChange);

  // The marks and the border: `light`/`dark` whether the card is the chosen light/dark theme, `dark`
  // brightness whether the desktop is dark now. The first call sets the border at once; a later change
  // of its colour fades over `borderChange`.
  void setSelection(bool light, bool dark, bool darkBrightness);
  // The border's colour as drawn now (transparent: no border).
  [[nodiscard]] ulo::Color border() const;
  [[nodiscard]] bool borderChanging() const { return borderFade_.running(); }
  [[nodiscard]] bool selectedLight() const { return light_; }
  [[nodiscard]] bool selectedDark() const { return dark_; }
  [[nodiscard]] const BrindleTheme& theme() const { return theme_; }
  // What a click and a long press do.
  void tap() { if (actions_.onTap) actions_.onTap(); }
  void longPress() { if (actions_.onLongPress) actions_.onLongPress(); }
  // What tells a held press from a click.
  [[nodiscard]] const ulo::LongPress& pressWatch() const { return *held_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  BrindleTheme theme_;
  Actions actions_;
  ScopedThemeCss css_;
  Gtk::Box row_;
  Gtk::Label label_;
  Gtk::Image* sun_;
  Gtk::Image* moon_;
  ulo::LongPress* held_ = nullptr;  // lives as long as the card
  bool light_ = false, dark_ = false, darkBrightness_ = false, pressed_ = false;
  std::chrono::milliseconds borderChange_;
  bool selectionSet_ = false;
  ulo::Color borderFrom_, borderTo_;  // the border fades from one to the other
  double borderAt_ = 1;               // how far, 0 to 1
  ulo::ValueAnimation borderFade_;
};

class ThemeSettingsPage : public Gtk::Box {
 public:
  explicit ThemeSettingsPage(state::ProviderContainer& container);

  // The predefined themes' cards, by id.
  [[nodiscard]] const std::vector<ThemeCard*>& cards() const { return cards_; }
  // The sheet a long press on the card of theme `id` opens: choose it as the light or the dark theme.
  void openSelectionSheet(std::int64_t id) { showSelectionSheet(id); }

 private:
  ThemeCard::Actions cardActions(std::int64_t id);
  void refresh();
  [[nodiscard]] ThemeCard* cardFor(std::int64_t id) const;
  void selectTheme(std::optional<std::int64_t> light, std::optional<std::int64_t> dark);
  void showSelectionSheet(std::int64_t id);

  state::ProviderContainer& container_;
  std::vector<ThemeCard*> cards_;
  std::vector<state::Subscription> subscriptions_;
};

void registerThemeSettingsScreens();

}  // namespace murmel
