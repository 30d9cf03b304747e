#include "ulo/widgets/controls.h"

#include <string>

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>
#include <gdk/gdkkeysyms.h>
#include <atkmm/object.h>
#include <gtk/gtk-a11y.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/settings.h>

#include <chrono>
#include <cmath>

#include "ulo/icons/icons.h"
#include "ulo/routes/curves.h"
#include "ulo/text/text_label.h"
#include "ulo/widgets/activation_keys.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/screen_reader_control.h"
#include "ulo/widgets/wrappers.h"
#include "ulo/widgets/layout_rules.h"
#include "ulo/widgets/nested_control.h"
#include "support.h"

namespace ulo {
namespace {

using detail::spacingOf;

Gtk::Widget* spacer(double length, bool horizontal) {
  auto* box = Gtk::manage(new Gtk::Box());
  box->set_size_request(horizontal ? px(length) : -1, horizontal ? -1 : px(length));
  box->show();
  return box;
}

void pad(Gtk::Widget& w, const EdgeInsetsDirectional& e) {
  w.set_margin_start(px(e.start));
  w.set_margin_end(px(e.end));
  w.set_margin_top(px(e.top));
  w.set_margin_bottom(px(e.bottom));
}

bool animationsOn() {
  return Gtk::Settings::get_default()->property_gtk_enable_animations();
}

}  // namespace

Gtk::Widget* horizontalSpacer(const ThemeData& t) { return spacer(spacingOf(t).base, true); }
Gtk::Widget* verticalSpacer(const ThemeData& t) { return spacer(spacingOf(t).base, false); }
Gtk::Widget* smallHorizontalSpacer(const ThemeData& t) { return spacer(spacingOf(t).small, true); }
Gtk::Widget* smallVerticalSpacer(const ThemeData& t) { return spacer(spacingOf(t).small, false); }
Gtk::Widget* largeHorizontalSpacer(const ThemeData& t) { return spacer(spacingOf(t).large, true); }
Gtk::Widget* largeVerticalSpacer(const ThemeData& t) { return spacer(spacingOf(t).large, false); }

Gtk::Label* styledLabel(const std::string& text, const std::string& style, bool wrap) {
  auto* label = Gtk::manage(new TextLabel(text));
  if (!style.empty()) label->get_style_context()->add_class(style);
  label->set_xalign(0);
  label->set_line_wrap(wrap);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->show();
  return label;
}

void fadeIn(Gtk::Widget& widget, const ThemeData& theme) {
  if (!animationsOn()) return;
  const double duration =
      std::chrono::duration<double>(UloAnimationThemeExtension::animation(theme).short_).count() * 1e6;
  widget.set_opacity(0);
  auto start = std::make_shared<gint64>(-1);
  widget.add_tick_callback([&widget, start, duration](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    if (*start < 0) *start = clock->get_frame_time();
    const double t = std::min(1.0, static_cast<double>(clock->get_frame_time() - *start) / duration);
    const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;  // ease in-out
    widget.set_opacity(eased);
    return t < 1.0;
  });
}

UloButton::UloButton(const ThemeData& theme, Look look, Gtk::Widget* icon, const std::string& label,
                     std::function<void()> onTap, std::optional<std::pair<double, double>> padding)
    : Glib::ObjectBase("UloButton"),
      Glib::ExtraClassInit(controlClassInit, controlClassData(AccessibleBase::button)),
      look_(look),
      onTap_(std::move(onTap)) {
  auto context = get_style_context();
  if (look == Look::elevated) context->add_class("elevated");
  if (look == Look::transparent) context->add_class("transparent");
  if (look == Look::card) context->add_class("card-button");
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  row->set_halign(Gtk::ALIGN_CENTER);
  if (icon && look != Look::elevated) {
    icon->show();
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  if (icon && !label.empty() && look != Look::elevated) row->pack_start(*smallHorizontalSpacer(theme), Gtk::PACK_SHRINK);
  if (!label.empty()) row->pack_start(*styledLabel(label, "", false), Gtk::PACK_SHRINK);
  row->show();
  add(*row);
  if (padding) {
    auto css = Gtk::CssProvider::create();
    css->load_from_data("* { padding: " + std::to_string(px(padding->second)) + "px " +
                        std::to_string(px(padding->first)) + "px; }");
    context->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
  }
  set_sensitive(static_cast<bool>(onTap_));
  signal_clicked().connect([this] {
    if (onTap_) onTap_();
  });
}

UloButton* UloButton::text(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                           std::function<void()> onTap) {
  return Gtk::manage(new UloButton(theme, Look::text, icon, label, std::move(onTap), std::nullopt));
}
UloButton* UloButton::elevated(const ThemeData& theme, const std::string& label, std::function<void()> onTap) {
  return Gtk::manage(new UloButton(theme, Look::elevated, nullptr, label, std::move(onTap), std::nullopt));
}
namespace {
std::optional<std::pair<double, double>> allSides(std::optional<double> padding) {
  if (!padding) return std::nullopt;
  return std::pair{*padding, *padding};
}
}  // namespace

UloButton* UloButton::transparent(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                                  std::function<void()> onTap, std::optional<double> padding) {
  return Gtk::manage(new UloButton(theme, Look::transparent, icon, label, std::move(onTap), allSides(padding)));
}
UloButton* UloButton::transparent(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                                  std::function<void()> onTap, double horizontal, double vertical) {
  return Gtk::manage(
      new UloButton(theme, Look::transparent, icon, label, std::move(onTap), std::pair{horizontal, vertical}));
}
UloButton* UloButton::card(const ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                           std::function<void()> onTap, std::optional<double> padding) {
  return Gtk::manage(new UloButton(theme, Look::card, icon, label, std::move(onTap), allSides(padding)));
}

namespace {

// The row's accessible: a button (a menu item in a menu) whose one action is the tap, rather than GTK's
// panel without any action, which a screen reader offers nothing to press on.
AtkObjectClass* tileParentClass = nullptr;

UloListTile* tileOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget != nullptr ? dynamic_cast<UloListTile*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)))
                           : nullptr;
}

// A switch row that is always on has nothing to press.
bool pressable(UloListTile* tile) {
  if (tile == nullptr || !tile->answersTaps()) return false;
  auto* row = dynamic_cast<UloSwitchTile*>(tile);
  return row == nullptr || (row->toggle().is_sensitive() && !UloSwitchTile::alwaysOn(row->toggle()));
}

gint tileActionCount(AtkAction* action) { return pressable(tileOf(ATK_OBJECT(action))) ? 1 : 0; }

gboolean tileDoAction(AtkAction* action, gint index) {
  UloListTile* tile = tileOf(ATK_OBJECT(action));
  if (index != 0 || !pressable(tile)) return false;
  // On a later turn: the screen reader's call must return before the tap may open or close anything.
  Glib::signal_idle().connect_once(sigc::track_obj([tile] { tile->activate(); }, *tile));
  return true;
}

const gchar* tileActionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

void tileActionInterfaceInit(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->get_n_actions = tileActionCount;
  action->do_action = tileDoAction;
  action->get_name = tileActionName;
}

void tileInitialize(AtkObject* object, gpointer data) {
  tileParentClass->initialize(object, data);
  // A row that only shows something stays the panel it is.
  UloListTile* tile = tileOf(object);
  if (tile == nullptr || tile->answersTaps()) atk_object_set_role(object, ATK_ROLE_PUSH_BUTTON);
}

void tileAccessibleClassInit(gpointer klass, gpointer) {
  tileParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->initialize = tileInitialize;
}

GType tileAccessibleType() {
  static const GType type = [] {
    const GType t = g_type_register_static_simple(
        GTK_TYPE_CONTAINER_ACCESSIBLE, "UloListTileAccessible", sizeof(GtkContainerAccessibleClass),
        tileAccessibleClassInit, sizeof(GtkContainerAccessible), nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo action{tileActionInterfaceInit, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
    return t;
  }();
  return type;
}

void listTileClassInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), tileAccessibleType());
}

}  // namespace

UloListTile::UloListTile(const ThemeData& theme, UloListTileOptions options)
    : UloListTile(theme, std::move(options), listTileClassInit) {}

UloListTile::UloListTile(const ThemeData& theme, UloListTileOptions options, GClassInitFunc classInit)
    : Glib::ObjectBase("UloListTile"), Glib::ExtraClassInit(classInit), options_(std::move(options)) {
  const UloSpacingTheme& spacing = spacingOf(theme);
  get_style_context()->add_class("list-tile");
  if (options_.rounded) get_style_context()->add_class("rounded");
  set_visible_window(true);
  add_events(Gdk::BUTTON_RELEASE_MASK | Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::KEY_PRESS_MASK);
  set_can_focus(options_.enabled && static_cast<bool>(options_.onTap));
  if (options_.leading) {
    pad(*options_.leading, options_.leadingPadding.value_or(spacing.edgeInsets()));
    options_.leading->set_valign(options_.crossAxisAlignment);
    options_.leading->show();
    row_.pack_start(*options_.leading, Gtk::PACK_SHRINK);
    if (!options_.enabled) options_.leading->set_opacity(0.5);
  }
  Gtk::Widget* title = options_.title;
  if (!title && !options_.titleText.empty()) title = titleLabel_ = styledLabel(options_.titleText, "title-small");
  if (auto* label = dynamic_cast<Gtk::Label*>(title)) {
    titleLabel_ = label;
    label->get_style_context()->add_class("title-small");
    label->set_lines(options_.multilineTitle ? 6 : 2);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  if (!options_.subtitleText.empty()) {
    subtitleLabel_ = styledLabel(options_.subtitleText, "title-small");
    subtitleLabel_->get_style_context()->add_class("list-tile-subtitle");
  }
  if (!title && !subtitleLabel_) {
    auto* gap = Gtk::manage(new Gtk::Box());
    gap->show();
    row_.pack_start(*gap, Gtk::PACK_EXPAND_WIDGET);  // keeps the trailing view at the far end
  } else {
    auto* middle = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    pad(*middle, options_.contentPadding.value_or(spacing.edgeInsets()));
    middle->set_valign(options_.crossAxisAlignment);
    if (title) {
      title->show();
      middle->pack_start(*title, Gtk::PACK_SHRINK);
    }
    if (title && subtitleLabel_) middle->pack_start(*smallVerticalSpacer(theme), Gtk::PACK_SHRINK);
    if (subtitleLabel_) middle->pack_start(*subtitleLabel_, Gtk::PACK_SHRINK);
    middle->show();
    row_.pack_start(*middle, Gtk::PACK_EXPAND_WIDGET);
  }
  if (title) title->set_opacity(options_.enabled ? 1.0 : 0.5);
  if (subtitleLabel_) subtitleLabel_->set_opacity(options_.enabled ? 0.8 : 0.4);
  if (options_.trailing) {
    pad(*options_.trailing, options_.trailingPadding.value_or(spacing.edgeInsets()));
    options_.trailing->set_valign(options_.crossAxisAlignment);
    options_.trailing->show();
    row_.pack_end(*options_.trailing, Gtk::PACK_SHRINK);
    if (!options_.enabled) options_.trailing->set_opacity(0.5);
  }
  row_.show();
  add(row_);
  // The row is the control the keyboard reaches: a screen reader names it by its title (which may change
  // later) and describes it by its subtitle.
  if (auto accessible = get_accessible()) {
    if (titleLabel_ != nullptr) {
      const auto nameFromTitle = [this] {
        nameForScreenReader(*this, titleLabel_->get_text());
        nameForScreenReader(*titleLabel_, titleLabel_->get_text());
      };
      nameFromTitle();
      titleLabel_->property_label().signal_changed().connect(nameFromTitle);
    }
    if (subtitleLabel_ != nullptr) accessible->set_description(subtitleLabel_->get_text());
  }
}

void UloListTile::activate() {
  if (options_.enabled && options_.onTap) options_.onTap();
}

bool UloListTile::on_button_release_event(GdkEventButton* event) {
  // A button or field at the row's ends ("Add All", a delete button) has clicked for itself.
  if (event->button != 1 || onNestedControl(event, *this)) return false;
  activate();
  return true;
}

bool UloListTile::on_key_press_event(GdkEventKey* event) {
  if (!isActivationKey(event->keyval)) return Gtk::EventBox::on_key_press_event(event);
  activate();
  return true;
}

bool UloListTile::on_enter_notify_event(GdkEventCrossing*) {
  if (options_.enabled && options_.onTap) set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
  return false;
}

bool UloListTile::on_leave_notify_event(GdkEventCrossing* event) {
  if (event->detail != GDK_NOTIFY_INFERIOR) unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
  return false;
}

namespace {
UloListTileOptions cardTile(UloListTileOptions options) {
  options.rounded = true;
  options.enabled = true;
  options.crossAxisAlignment = Gtk::ALIGN_CENTER;
  options.multilineTitle = false;
  return options;
}
}  // namespace

UloListCard::UloListCard(const ThemeData& theme, UloListTileOptions options)
    : tile_(theme, cardTile(std::move(options))) {
  get_style_context()->add_class("card");
  pack_start(tile_, Gtk::PACK_EXPAND_WIDGET);
  tile_.show();
}

namespace {

// The accessible of a switch row (a toggle, checked while its switch is on) and of a radio row (a radio
// button, checked while it is the choice). GTK reads a switch's state only for the switch itself, which the
// row keeps out of the keyboard's way.
AtkObjectClass* checkableRowParentClass = nullptr;

AtkStateSet* checkableRowStates(AtkObject* object) {
  AtkStateSet* states = checkableRowParentClass->ref_state_set(object);
  UloListTile* tile = tileOf(object);
  if (auto* row = dynamic_cast<UloSwitchTile*>(tile)) {
    atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (row->toggle().get_active()) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    // A switch that is disabled or always on: read as it stands, and as one nothing changes.
    if (!row->toggle().is_sensitive() || UloSwitchTile::alwaysOn(row->toggle())) {
      atk_state_set_add_state(states, ATK_STATE_READ_ONLY);
      atk_state_set_remove_state(states, ATK_STATE_ENABLED);
    }
  } else if (auto* radio = dynamic_cast<UloRadioTile*>(tile)) {
    atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (radio->selected()) atk_state_set_add_state(states, ATK_STATE_CHECKED);
  }
  return states;
}

void checkableRowInitialize(AtkObject* object, gpointer data) {
  checkableRowParentClass->initialize(object, data);
  // Made while the row is built: its own part is not there yet, but its type is.
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  const bool radio = widget != nullptr && std::string(G_OBJECT_TYPE_NAME(widget)).ends_with("UloRadioTile");
  atk_object_set_role(object, radio ? ATK_ROLE_RADIO_BUTTON : ATK_ROLE_TOGGLE_BUTTON);
}

// The row is the one toggle (or radio button): the switch or radio it shows, named as the row, would be
// read as a second one. Its title and subtitle are its name and description.
gint checkableRowChildCount(AtkObject*) { return 0; }
AtkObject* checkableRowChild(AtkObject*, gint) { return nullptr; }

void checkableRowAccessibleClassInit(gpointer klass, gpointer) {
  checkableRowParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->ref_state_set = checkableRowStates;
  ATK_OBJECT_CLASS(klass)->get_n_children = checkableRowChildCount;
  ATK_OBJECT_CLASS(klass)->ref_child = checkableRowChild;
  ATK_OBJECT_CLASS(klass)->initialize = checkableRowInitialize;
}

void checkableTileClassInit(void* klass, void*) {
  static const GType type = g_type_register_static_simple(
      tileAccessibleType(), "UloCheckableRowAccessible", sizeof(GtkContainerAccessibleClass),
      checkableRowAccessibleClassInit, sizeof(GtkContainerAccessible), nullptr, static_cast<GTypeFlags>(0));
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), type);
}

}  // namespace

namespace {
UloListTileOptions radioTile(const ThemeData& theme, bool selected, std::string title, std::string subtitle,
                             std::function<void()> onChanged) {
  UloListTileOptions o;
  // A radio alone in its group is always on: a hidden second member takes the choice when not selected.
  auto* holder = Gtk::manage(new Gtk::Box());
  auto* unselected = Gtk::manage(new Gtk::RadioButton());
  Gtk::RadioButton::Group group = unselected->get_group();
  auto* radio = Gtk::manage(new Gtk::RadioButton(group));
  unselected->set_no_show_all(true);
  holder->pack_start(*radio, Gtk::PACK_SHRINK);
  holder->pack_start(*unselected, Gtk::PACK_SHRINK);
  radio->set_active(selected);
  if (!selected) unselected->set_active(true);
  radio->set_can_focus(false);
  // The row is what the keyboard reaches; the radio is read by the same title.
  nameForScreenReader(*radio, title);
  // The row decides: a click on the radio itself reaches the row.
  radio->signal_button_press_event().connect([](GdkEventButton*) { return true; }, false);
  o.leading = holder;
  o.leadingPadding = EdgeInsetsDirectional::all(radioLeadingPadding(spacingOf(theme).base, theme.iconTheme.size));
  o.titleText = std::move(title);
  o.subtitleText = std::move(subtitle);
  o.onTap = std::move(onChanged);
  o.multilineTitle = true;
  return o;
}
}  // namespace

UloRadioTile::UloRadioTile(const ThemeData& theme, bool selected, std::string title, std::string subtitle,
                           std::function<void()> onChanged)
    : Glib::ObjectBase("UloRadioTile"),
      UloListTile(theme, radioTile(theme, selected, std::move(title), std::move(subtitle), std::move(onChanged)),
                  checkableTileClassInit),
      selected_(selected) {}


UloSwitchTile::UloSwitchTile(const ThemeData& theme, bool value, std::string title, std::string subtitle,
                             std::function<void(bool)> onChanged, bool rounded, Gtk::Widget* leading,
                             std::optional<EdgeInsetsDirectional> contentPadding)
    : UloSwitchTile(theme, value, std::move(title), std::move(subtitle), std::move(onChanged), rounded, leading,
                    contentPadding, Gtk::manage(new Gtk::Switch())) {}

UloSwitchTile::UloSwitchTile(const ThemeData& theme, bool value, std::string title, std::string subtitle,
                             std::function<void(bool)> onChanged, bool rounded, Gtk::Widget* leading,
                             std::optional<EdgeInsetsDirectional> contentPadding, Gtk::Switch* toggle)
    : Glib::ObjectBase("UloSwitchTile"),
      UloListTile(theme,
                  [&] {
                    UloListTileOptions o;
                    o.titleText = std::move(title);
                    o.subtitleText = std::move(subtitle);
                    // The pointer reaches the row, not the switch under it: a click on the knob is the
                    // row's one change, never the switch's toggle and then the row's handler undoing it.
                    auto* cover = Gtk::manage(new Gtk::EventBox());
                    cover->set_visible_window(false);
                    cover->set_above_child(true);
                    cover->add(*toggle);
                    toggle->show();
                    o.trailing = cover;
                    o.trailingPadding = EdgeInsetsDirectional::all(0);
                    o.leading = leading;
                    o.contentPadding = contentPadding;
                    o.rounded = rounded;
                    o.multilineTitle = true;
                    o.onTap = [this, onChanged] { onChanged(!value_); };
                    return o;
                  }(),
                  checkableTileClassInit),
      switch_(*toggle),
      value_(value) {
  // The row takes the keyboard focus; a second stop on its switch would only repeat it.
  switch_.set_can_focus(false);
  if (titleLabel() != nullptr) nameForScreenReader(switch_, titleLabel()->get_text());
  switch_.property_active().signal_changed().connect([this] {
    if (auto accessible = get_accessible()) {
      atk_object_notify_state_change(accessible->gobj(), ATK_STATE_CHECKED, switch_.get_active());
    }
  });
  settingValue_ = true;
  switch_.set_active(value);
  settingValue_ = false;
  switch_.signal_state_set().connect(
      [this, onChanged](bool) {
        if (settingValue_) return false;
        onChanged(!value_);
        // The switch shows `value` until the caller sets a new one.
        Glib::signal_idle().connect_once(sigc::mem_fun(*this, &UloSwitchTile::restore));
        return true;
      },
      false);
}

void UloSwitchTile::keepOn() {
  setValue(true);
  switch_.get_style_context()->add_class(kAlwaysOnClass);
}

bool UloSwitchTile::alwaysOn(Gtk::Switch& toggle) { return toggle.get_style_context()->has_class(kAlwaysOnClass); }

void UloSwitchTile::restore() {
  if (switch_.get_active() != value_) setValue(value_);
}

void UloSwitchTile::setValue(bool value) {
  value_ = value;
  settingValue_ = true;
  switch_.set_active(value);
  switch_.set_state(value);
  settingValue_ = false;
}

namespace {

double easeInOut(double t) { return transform(Curve::easeInOut, t); }
double linearCurve(double t) { return t; }

// A box with a window of its own takes its place; its child is then placed inside that window.
void placeWindow(Gtk::EventBox& box, const Gtk::Allocation& allocation) {
  box.set_allocation(allocation);
  if (box.get_realized() && box.get_window()) {
    box.get_window()->move_resize(allocation.get_x(), allocation.get_y(), std::max(1, allocation.get_width()),
                                  std::max(1, allocation.get_height()));
  }
}

// The dialog's column, within the dialog's bounds: it is what the dialog's size glides to.
class DialogColumn : public Gtk::Box {
 public:
  DialogColumn() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    minimum = std::min(minimum, UloDialog::kMaxWidth);
    natural = std::min(std::max(natural, 320), UloDialog::kMaxWidth);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
    minimum = std::min(minimum, UloDialog::kMaxHeight);
    natural = std::min(natural, UloDialog::kMaxHeight);
  }
};

}  // namespace

UloAnimatedSize::UloAnimatedSize(const ThemeData& theme, Gtk::Widget& child)
    : duration_(std::chrono::duration_cast<std::chrono::milliseconds>(
          UloAnimationThemeExtension::animation(theme).short_)) {
  // A window of its own cuts the child (and the child's own windows) to the size shown.
  set_visible_window(true);
  get_style_context()->add_class("animated-size");
  animation_.setWidget(this);
  child.show();
  add(child);
}

void UloAnimatedSize::retarget(Axis& axis, int target) const {
  axis.to = target;
  if (!animationsEnabled() || !get_mapped()) {
    axis.from = axis.shown = target;
    return;
  }
  // Both sides glide on from where they stand now.
  width_.from = width_.shown;
  height_.from = height_.shown;
  auto* self = const_cast<UloAnimatedSize*>(this);
  animation_.run(
      0, 1, duration_,
      [self](double t) {
        for (Axis* a : {&self->width_, &self->height_}) a->shown = a->from + (a->to - a->from) * t;
        self->queue_resize();
      },
      {}, &easeInOut);
}

void UloAnimatedSize::get_preferred_width_vfunc(int& minimum, int& natural) const {
  const Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) {
    minimum = natural = 0;
    return;
  }
  child->get_preferred_width(minimum, natural);
  follow(width_, minimum, natural);
}

void UloAnimatedSize::follow(Axis& axis, int& minimum, int& natural) const {
  if (!axis.known) {
    axis = {true, static_cast<double>(natural), static_cast<double>(natural), static_cast<double>(natural)};
  } else if (natural != static_cast<int>(axis.to)) {
    retarget(axis, natural);
  }
  natural = static_cast<int>(std::lround(axis.shown));
  minimum = std::min(minimum, natural);
}

void UloAnimatedSize::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  const Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) {
    minimum = natural = 0;
    return;
  }
  child->get_preferred_height_for_width(width, minimum, natural);
  // Only the width it stands at tells a change of the child's height; other widths are asked in passing.
  if (allocatedWidth_ >= 0 && width != allocatedWidth_) return;
  follow(height_, minimum, natural);
}

void UloAnimatedSize::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int ignored = 0, width = 0;
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void UloAnimatedSize::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void UloAnimatedSize::on_size_allocate(Gtk::Allocation& allocation) {
  placeWindow(*this, allocation);
  allocatedWidth_ = allocation.get_width();
  Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  if (!animation_.running()) {
    Gtk::Allocation whole(0, 0, allocation.get_width(), allocation.get_height());
    child->size_allocate(whole);
    return;
  }
  // Gliding: the child at its new size, at the top centre.
  int minW = 0, natW = 0, minH = 0, natH = 0;
  child->get_preferred_width(minW, natW);
  const int w = std::max(minW, static_cast<int>(width_.to));
  child->get_preferred_height_for_width(w, minH, natH);
  const int h = std::max(minH, static_cast<int>(height_.to));
  Gtk::Allocation inner((allocation.get_width() - w) / 2, 0, w, h);
  child->size_allocate(inner);
}

UloDialog::UloDialog(const ThemeData& theme, UloDialogOptions options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const UloSpacingTheme& spacing = spacingOf(theme);
  get_style_context()->add_class("dialog-surface");
  auto* column = Gtk::manage(new DialogColumn());
  size_ = Gtk::manage(new UloAnimatedSize(theme, *column));
  // A click on the dialog that no control takes drops the keyboard focus.
  auto* unfocus = Gtk::make_managed<Unfocus>(*size_);
  unfocus->show();
  Gtk::Box::pack_start(*unfocus, Gtk::PACK_EXPAND_WIDGET);
  if (!options.title.empty()) {
    Gtk::Label* title = styledLabel(options.title, "title-large");
    title->set_justify(Gtk::JUSTIFY_CENTER);
    title->set_xalign(0.5);
    pad(*title, {spacing.large, spacing.large, spacing.large, 0});
    column->pack_start(*title, Gtk::PACK_SHRINK);
  }
  if (options.fixedContent) {
    options.fixedContent->show();
    column->pack_start(*options.fixedContent, Gtk::PACK_SHRINK);
  }
  auto* padded = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  padded->get_style_context()->add_class("title-small");
  pad(*padded, options.contentPadding.value_or(spacing.edgeInsets()));
  if (options.content) {
    options.content->show();
    padded->pack_start(*options.content, Gtk::PACK_SHRINK);
  }
  padded->show();
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.add(*padded);
  scroller_.show();
  column->pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  if (!options.actions.empty()) {
    auto* bar = Gtk::manage(new UloDialogActionBar(theme, options.actions));
    bar->show();
    column->pack_start(*bar, Gtk::PACK_SHRINK);
  }
  column->show();
  size_->show();
}

void UloDialog::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  minimum = std::min(minimum, kMaxWidth);
  natural = std::min(std::max(natural, 320), kMaxWidth);
}

void UloDialog::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum = std::min(minimum, kMaxHeight);
  natural = std::min(natural, kMaxHeight);
}

UloDialogActionBar::UloDialogActionBar(const ThemeData& theme, std::vector<Gtk::Widget*> actions)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      base_(spacingOf(theme).base),
      small_(spacingOf(theme).small),
      actions_(std::move(actions)) {
  get_style_context()->add_class("dialog-action-bar");
  pad(*this, {base_, 0, base_, base_});
  set_spacing(px(base_));
  set_homogeneous(true);
  for (Gtk::Widget* a : actions_) {
    a->set_halign(Gtk::ALIGN_CENTER);
    a->show();
    pack_start(*a, Gtk::PACK_EXPAND_WIDGET);
  }
}

int UloDialogActionBar::rowWidth() const {
  int total = 0;
  for (Gtk::Widget* a : actions_) {
    int minimum = 0;
    int natural = 0;
    a->get_preferred_width(minimum, natural);
    total += natural;
  }
  return total + px(base_) * (static_cast<int>(actions_.size()) - 1);
}

void UloDialogActionBar::on_size_allocate(Gtk::Allocation& allocation) {
  const bool stack = rowWidth() > allocation.get_width();
  if (stack != stacked_) {
    stacked_ = stack;
    set_orientation(stack ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL);
    set_spacing(px(stack ? small_ : base_));
    set_homogeneous(!stack);
    queue_resize();
  }
  Gtk::Box::on_size_allocate(allocation);
}

namespace {

// The chevron, turned about its centre by a share of a whole turn.
class TurningIcon : public Gtk::Bin {
 public:
  explicit TurningIcon(Gtk::Widget& icon) {
    set_has_window(false);
    icon.show();
    add(icon);
  }
  void setTurns(double turns) {
    if (turns == turns_) return;
    turns_ = turns;
    queue_draw();
  }
  [[nodiscard]] double turns() const { return turns_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Gtk::Widget* child = get_child();
    if (child == nullptr) return false;
    const double cx = get_allocated_width() / 2.0, cy = get_allocated_height() / 2.0;
    cr->save();
    cr->translate(cx, cy);
    cr->rotate(turns_ * 2 * M_PI);
    cr->translate(-cx, -cy);
    propagate_draw(*child, cr);
    cr->restore();
    return false;
  }

 private:
  double turns_ = 0;
};

// The card's body: the children's column shown at a share of its height, faded and scaled about its middle.
// Its own window cuts the column (and the rows' own windows) to that height. Wholly closed, the column is
// out of the way of the pointer and the keyboard.
class ExpansionBody : public Gtk::EventBox {
 public:
  explicit ExpansionBody(Gtk::Widget& column) : column_(column) {
    set_visible_window(true);
    column.show();
    add(column);
  }
  void setFrame(const ExpansionFrame& frame) {
    frame_ = frame;
    column_.set_child_visible(frame.heightFactor > 0 || frame.opacity > 0);
    queue_resize();
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    column_.get_preferred_height_for_width(width, minimum, natural);
    natural = minimum = static_cast<int>(std::lround(natural * frame_.heightFactor));
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int ignored = 0, width = 0;
    column_.get_preferred_width(ignored, width);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    placeWindow(*this, allocation);
    int minimum = 0, natural = 0;
    column_.get_preferred_height_for_width(allocation.get_width(), minimum, natural);
    Gtk::Allocation inner(0, 0, allocation.get_width(), std::max(minimum, natural));
    column_.size_allocate(inner);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (frame_.opacity <= 0 || !column_.get_child_visible()) return false;
    const Gtk::Allocation column = column_.get_allocation();
    const double cx = column.get_width() / 2.0, cy = column.get_height() / 2.0;
    cr->push_group();
    cr->translate(cx, cy);
    cr->scale(frame_.scale, frame_.scale);
    cr->translate(-cx, -cy);
    propagate_draw(column_, cr);
    cr->pop_group_to_source();
    cr->paint_with_alpha(frame_.opacity);
    return false;
  }

 private:
  Gtk::Widget& column_;
  ExpansionFrame frame_;
};

}  // namespace

ExpansionCard::ExpansionCard(const ThemeData& theme, const std::string& title, std::vector<Gtk::Widget*> children,
                             bool initiallyCollapsed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      collapsed_(initiallyCollapsed),
      openness_(initiallyCollapsed ? 0 : 1),
      turns_(initiallyCollapsed ? 0.5 : 0),
      turnsFrom_(turns_),
      opennessFrom_(openness_),
      duration_(std::chrono::duration_cast<std::chrono::milliseconds>(
          UloAnimationThemeExtension::animation(theme).short_)) {
  const UloSpacingTheme& spacing = spacingOf(theme);
  get_style_context()->add_class("card");
  get_style_context()->add_class("expansion-card");
  auto* header = Gtk::manage(new Gtk::EventBox());
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  Gtk::Label* label = styledLabel(title, "title-small");
  pad(*label, spacing.edgeInsets());
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  chevron_ = UloIconDataThemeExtension::iconData(theme).expand(theme);
  turn_ = Gtk::manage(new TurningIcon(*chevron_));
  UloButton* button = UloButton::transparent(theme, turn_, "", [this] { toggle(); }, spacing.base * 1.5, spacing.base);
  // It opens and closes the section: a screen reader names it after the section's title and hears
  // whether it is open.
  readAsControl(*button, title, {.role = ATK_ROLE_PUSH_BUTTON, .states = [this] {
                                   std::vector<AtkStateType> states{ATK_STATE_EXPANDABLE};
                                   if (!collapsed_) states.push_back(ATK_STATE_EXPANDED);
                                   return states;
                                 }});
  toggleButton_ = button;
  button->set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(*button, Gtk::PACK_SHRINK);
  header->add(*row);
  header->add_events(Gdk::BUTTON_RELEASE_MASK);
  header->signal_button_release_event().connect([this, header](GdkEventButton* e) {
    // The chevron's release comes on to the row after the chevron has toggled: toggled again, the card
    // would stay as it was.
    if (e->button == 1 && !onNestedControl(e, *header)) toggle();
    return true;
  });
  header->show_all();
  pack_start(*header, Gtk::PACK_SHRINK);

  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  pad(*column, {spacing.base, 0, spacing.base, spacing.base});
  for (Gtk::Widget* child : children) {
    child->show();
    column->pack_start(*child, Gtk::PACK_SHRINK);
  }
  body_ = Gtk::manage(new ExpansionBody(*column));
  body_->show();
  pack_start(*body_, Gtk::PACK_SHRINK);
  animation_.setWidget(this);
  showOpenness(openness_);
}

void ExpansionCard::showOpenness(double openness) {
  openness_ = openness;
  const ExpansionFrame frame = expansionFrame(openness);
  static_cast<ExpansionBody*>(body_)->setFrame(frame);
  // Closed, the card ends with its header. Mapped or not by the card alone: a page showing all it holds
  // (after a rebuild of the rows inside) still reaches the rows.
  const bool opening = openness > 0 && !body_->get_child_visible();
  body_->set_child_visible(openness > 0);
  if (opening) {
    // What was measured while closed (before the page had its final styles) is measured again.
    std::function<void(Gtk::Widget&)> remeasure = [&remeasure](Gtk::Widget& widget) {
      widget.queue_resize();
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) remeasure(*child);
      }
    };
    remeasure(*body_);
  }
  const double target = collapsed_ ? 0 : 1;
  const double span = std::abs(target - opennessFrom_);
  turns_ = expansionTurns(turnsFrom_, collapsed_ ? 0.5 : 0, span > 0 ? std::abs(openness - opennessFrom_) / span : 1);
  static_cast<TurningIcon*>(turn_)->setTurns(turns_);
}

void ExpansionCard::toggle() {
  collapsed_ = !collapsed_;
  turnsFrom_ = turns_;
  opennessFrom_ = openness_;
  notifyControlState(*toggleButton_, ATK_STATE_EXPANDED, !collapsed_);
  const double target = collapsed_ ? 0 : 1;
  // Evenly over the whole duration from wherever it stands: a toggle half-way turns back in half the time.
  const auto duration = std::chrono::milliseconds(
      static_cast<long>(std::lround(static_cast<double>(duration_.count()) * std::abs(target - openness_))));
  animation_.run(openness_, target, duration, [this](double value) { showOpenness(value); }, {}, &linearCurve);
}

Gtk::Widget* bottomSheetHandle(const ThemeData& theme) {
  const UloSpacingTheme& spacing = spacingOf(theme);
  auto* bar = Gtk::manage(new Gtk::Box());
  bar->get_style_context()->add_class("bottom-sheet-handle");
  bar->set_size_request(50, 4);
  bar->set_halign(Gtk::ALIGN_CENTER);
  bar->set_margin_top(px(spacing.small));
  bar->set_margin_bottom(px(spacing.small));
  bar->show();
  return bar;
}

Gtk::Widget* bottomSheetHeader(const ThemeData& theme, const std::string& text) {
  Gtk::Label* label = styledLabel(text, "title-medium");
  label->get_style_context()->add_class("primary-text");
  label->set_xalign(0.5);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  pad(*label, spacingOf(theme).edgeInsets());
  return label;
}

namespace {

// A scroller as high as its content at the width it is given, up to the room there is. A scroller
// measures its content once for all widths: a wrapping label (a long link in the sheet's header) counts
// as one line, takes several once placed, and pushes the rows below it out of sight.
class FittingScroller : public Gtk::ScrolledWindow {
 public:
  explicit FittingScroller(Gtk::Widget& content) {
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    set_propagate_natural_height(true);
    add(content);
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::ScrolledWindow::get_preferred_height_vfunc(minimum, natural);
    const Gtk::Widget* content = get_child();  // the content, in the viewport the scroller made for it
    if (content == nullptr || !content->get_visible()) return;
    auto style = get_style_context();
    const Gtk::StateFlags state = style->get_state();
    const Gtk::Border border = style->get_border(state), padding = style->get_padding(state);
    const int sides = border.get_left() + border.get_right() + padding.get_left() + padding.get_right();
    const int ends = border.get_top() + border.get_bottom() + padding.get_top() + padding.get_bottom();
    int least = 0, fitting = 0;
    content->get_preferred_height_for_width(std::max(width - sides, 1), least, fitting);
    natural = std::max(minimum, fitting + ends);
  }
};

}  // namespace

Gtk::Widget* bottomSheet(const ThemeData& theme, const std::vector<Gtk::Widget*>& children) {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  column->pack_start(*bottomSheetHandle(theme), Gtk::PACK_SHRINK);
  for (Gtk::Widget* child : children) {
    child->show();
    column->pack_start(*child, Gtk::PACK_SHRINK);
  }
  column->show();
  auto* scroller = Gtk::manage(new FittingScroller(*column));
  scroller->get_style_context()->add_class("bottom-sheet");
  // A screen reader reads the sheet as a dialog named by its header, when it has one (before its rows).
  auto* header = children.empty() ? nullptr : dynamic_cast<Gtk::Label*>(children.front());
  readAsDialog(*scroller, header != nullptr ? header->get_text() : Glib::ustring());
  scroller->show();
  return scroller;
}

}  // namespace ulo
