#pragma once
// What every settings page is built on: the page scaffold with an app bar whose back button leaves the
// page, over a scrolled column inset by the base spacing whose entries stand one base spacing apart.
//
//   class MediaSettingsPage : public SettingsPageFrame {
//     MediaSettingsPage(state::ProviderContainer& c) : SettingsPageFrame(c, "media", "MediaSettingsPage") {
//       append(*onCard(theme(), *switchRow));
//     }
//   };

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>

#include <cstdint>
#include <functional>
#include <string>

#include "murmel/async/lifetime.h"
#include "murmel/state/container.h"
#include "ulo/icons/icons.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"

namespace murmel {

class SettingsPageFrame : public Gtk::Box {
 public:
  // `name` is the widget name tests and the keyboard look the page up by.
  SettingsPageFrame(state::ProviderContainer& container, const std::string& title, const std::string& name);

  // A copy of the theme the page was built in: the theme in use is replaced when the text size changes.
  [[nodiscard]] const ulo::ThemeData& theme() const { return theme_; }
  [[nodiscard]] double base() const;
  [[nodiscard]] Gtk::Box& column() { return column_; }
  [[nodiscard]] Gtk::ScrolledWindow& scroller() { return scroller_; }
  // Adds an entry below the others.
  void append(Gtk::Widget& entry);
  // Adds one more base spacing below the entries so far (an empty entry: the column spaces it as any other).
  void appendGap();
  // Adds a card with a switch row named `name`, `icon` in front of it; a tap reports the negated value.
  ulo::UloSwitchTile& appendSwitch(const std::string& name, ulo::UloIcon icon, const std::string& title,
                                   const std::string& subtitle, bool value, std::function<void(bool)> onChanged);
  // The same with `leading` (a new managed widget, a picture) in front.
  ulo::UloSwitchTile& appendSwitch(const std::string& name, Gtk::Widget* leading, const std::string& title,
                                   const std::string& subtitle, bool value, std::function<void(bool)> onChanged);
  // Runs `action` on a later turn of the main loop while the page lives: for rebuilding a row from
  // inside that row's own callback.
  void later(std::function<void()> action);
  // Leaves the page (its app bar's back button).
  void leave();

 protected:
  state::ProviderContainer& container_;

 private:
  const ulo::ThemeData theme_;
  async::Lifetime lifetime_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
};

// `child` on a card of the theme's card colour and radius (a new managed box).
[[nodiscard]] Gtk::Box* onCard(Gtk::Widget& child);

// A leading icon of a settings row.
[[nodiscard]] Gtk::Widget* settingsIcon(ulo::UloIcon icon);

// A slider over whole steps from `minimum` to `maximum` (`step` apart), labelled while it is moved by
// `label(value)` (its place is kept while the label is hidden). `onStep` hears each new whole step once: a move within one step, or back to the step
// last reported, reports nothing.
// A screen reader reads it by its name and value, not by the label it draws (GTK's description of a scale).
class StepSlider : public Glib::ExtraClassInit, public Gtk::Scale {
 public:
  StepSlider(std::int64_t value, std::int64_t minimum, std::int64_t maximum, std::int64_t step,
             std::function<std::string(std::int64_t)> label, std::function<void(std::int64_t)> onStep);
  // Moves the thumb as a drag would (keyboard and tests).
  void moveTo(double value);
  [[nodiscard]] std::int64_t step() const { return last_; }
  // True while the pointer drags the thumb: only then is the label shown.
  [[nodiscard]] bool dragging() const { return dragging_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  void setDragging(bool dragging);

  bool dragging_ = false;
  std::int64_t minimum_, step_;
  std::int64_t last_;
  std::function<void(std::int64_t)> onStep_;
};

}  // namespace murmel
