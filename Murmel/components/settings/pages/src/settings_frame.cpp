#include "murmel/settings/settings_frame.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include <cmath>

#include "murmel/app_router/routes.h"
#include "murmel/l10n/s.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/screen_reader_control.h"

namespace murmel {

SettingsPageFrame::SettingsPageFrame(state::ProviderContainer& container, const std::string& title,
                                     const std::string& name)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(container.read(brindleThemeProvider).themeData()) {
  set_name(name);
  const int gap = static_cast<int>(base());
  column_.set_spacing(gap);
  column_.set_margin_start(gap);
  column_.set_margin_end(gap);
  column_.set_margin_top(gap);
  column_.set_margin_bottom(gap);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(column_);
  scroller_.set_vexpand(true);
  // A scroll view with no control in it takes the focus itself (to scroll by keys): the page's title names it.
  ulo::nameForScreenReader(scroller_, title);
  // The settings branch's own page has nothing to go back to: no back button there.
  const bool pushed = container.read(routerProvider())->canPop();
  auto* appBar = Gtk::make_managed<ulo::BrindleSliverAppBar>(
      theme_, title, std::vector<Gtk::Widget*>{}, pushed ? ulo::AppBarLeading::back : ulo::AppBarLeading::none,
      [this] { leave(); }, S::current().back());
  appBar->set_name("settings-app-bar");
  pack_start(*Gtk::make_managed<ulo::BrindleScaffold>(*Gtk::make_managed<ulo::FloatingAppBar>(scroller_, *appBar)),
             Gtk::PACK_EXPAND_WIDGET);
}

double SettingsPageFrame::base() const { return ulo::UloSpacingThemeExtension::spacing(theme_).base; }

void SettingsPageFrame::append(Gtk::Widget& entry) {
  column_.pack_start(entry, Gtk::PACK_SHRINK);
  entry.show_all();
}

void SettingsPageFrame::appendGap() {
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_name("gap");
  append(*gap);
}

ulo::UloSwitchTile& SettingsPageFrame::appendSwitch(const std::string& name, ulo::UloIcon icon,
                                                    const std::string& title, const std::string& subtitle, bool value,
                                                    std::function<void(bool)> onChanged) {
  return appendSwitch(name, settingsIcon(icon), title, subtitle, value, std::move(onChanged));
}

ulo::UloSwitchTile& SettingsPageFrame::appendSwitch(const std::string& name, Gtk::Widget* leading,
                                                    const std::string& title, const std::string& subtitle, bool value,
                                                    std::function<void(bool)> onChanged) {
  auto* tile = Gtk::make_managed<ulo::UloSwitchTile>(theme_, value, title, subtitle, std::move(onChanged), true,
                                                     leading);
  tile->set_name(name);
  append(*onCard(*tile));
  return *tile;
}

void SettingsPageFrame::later(std::function<void()> action) {
  Glib::signal_idle().connect_once([alive = lifetime_.weak(), action = std::move(action)] {
    if (!alive.expired()) action();
  });
}

void SettingsPageFrame::leave() { (void)container_.read(routerProvider())->pop(); }

Gtk::Box* onCard(Gtk::Widget& child) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  card->get_style_context()->add_class("card");
  card->pack_start(child, Gtk::PACK_SHRINK);
  return card;
}

Gtk::Widget* settingsIcon(ulo::UloIcon icon) { return ulo::makeIcon(icon, 20); }

StepSlider::StepSlider(std::int64_t value, std::int64_t minimum, std::int64_t maximum, std::int64_t step,
                       std::function<std::string(std::int64_t)> label, std::function<void(std::int64_t)> onStep)
    : Glib::ObjectBase("MurmelStepSlider"),
      Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::scale)),
      Gtk::Scale(Gtk::ORIENTATION_HORIZONTAL),
      minimum_(minimum),
      step_(step),
      last_(value),
      onStep_(std::move(onStep)) {
  // The adjustment counts steps; the value a step stands for is minimum + steps × step.
  const double steps = static_cast<double>((maximum - minimum) / step);
  const double at = std::clamp(static_cast<double>(value - minimum) / static_cast<double>(step), 0.0, steps);
  set_adjustment(Gtk::Adjustment::create(at, 0, steps, 1, 1, 0));
  set_digits(0);
  set_round_digits(0);
  set_draw_value(true);
  set_value_pos(Gtk::POS_TOP);
  set_hexpand(true);
  set_can_focus(true);
  for (double mark = 0; mark <= steps; ++mark) add_mark(mark, Gtk::POS_BOTTOM, "");
  // The value keeps its place above the trough, so the page does not move when the label appears: a
  // blank stands in for it (an empty text would make GTK print the bare number).
  signal_format_value().connect([this, label = std::move(label)](double v) {
    if (!dragging_) return Glib::ustring(" ");
    return Glib::ustring(label(minimum_ + static_cast<std::int64_t>(std::lround(v)) * step_));
  });
  // A drag taken away (another grab) ends the label as a release does.
  signal_grab_broken_event().connect([this](GdkEventGrabBroken*) {
    setDragging(false);
    return false;
  });
  signal_value_changed().connect([this] {
    const std::int64_t now = minimum_ + static_cast<std::int64_t>(std::lround(get_value())) * step_;
    if (now == last_) return;
    last_ = now;  // haptic feedback has no desktop counterpart
    if (onStep_) onStep_(now);
  });
}

bool StepSlider::on_button_press_event(GdkEventButton* event) {
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) setDragging(true);
  return Gtk::Scale::on_button_press_event(event);
}

bool StepSlider::on_button_release_event(GdkEventButton* event) {
  const bool handled = Gtk::Scale::on_button_release_event(event);
  if (event->button == 1) setDragging(false);
  return handled;
}

void StepSlider::setDragging(bool dragging) {
  if (dragging == dragging_) return;
  dragging_ = dragging;
  // The value stands on the theme's indicator while it shows.
  if (dragging) {
    get_style_context()->add_class("value-shown");
  } else {
    get_style_context()->remove_class("value-shown");
  }
  // The shown text is asked for again when drawn; a new layout takes the changed text.
  queue_resize();
}

void StepSlider::moveTo(double value) {
  get_adjustment()->set_value((value - static_cast<double>(minimum_)) / static_cast<double>(step_));
}

}  // namespace murmel
