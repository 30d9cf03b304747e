#include "ulo/widgets/tabs.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <glibmm/extraclassinit.h>
#include <gtk/gtk-a11y.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>

#include "ulo/widgets/focus_stop.h"
#include "ulo/widgets/layout_rules.h"
#include "support.h"

namespace ulo {
namespace {


std::chrono::milliseconds longDuration(const ThemeData& theme) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(UloAnimationThemeExtension::animation(theme).long_);
}

// A tab's tap area: read as a page tab that says whether it is the chosen one.
class TabTap : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  TabTap(TabController* const& controller, int index);
  [[nodiscard]] bool chosen() const { return controller_ != nullptr && controller_->index() == index_; }

 private:
  TabController* const& controller_;  // the bar's, which a new controller may replace
  int index_;
};

AtkObjectClass* tabParentClass = nullptr;

AtkStateSet* tabStates(AtkObject* object) {
  AtkStateSet* states = tabParentClass->ref_state_set(object);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  auto* tap = widget != nullptr ? dynamic_cast<TabTap*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)))
                                : nullptr;
  // A tab that is a control of its own carries the state itself: the focus never stops on its tap.
  const Gtk::Widget* tab = tap != nullptr ? tap->get_child() : nullptr;
  if (tap != nullptr && (tab == nullptr || !tab->get_can_focus())) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (tap->chosen()) atk_state_set_add_state(states, ATK_STATE_SELECTED);
  }
  return states;
}

void tabAccessibleClassInit(gpointer klass, gpointer) {
  tabParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->ref_state_set = tabStates;
}

void tabTapClassInit(void* klass, void*) {
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_CONTAINER_ACCESSIBLE, "UloTabAccessible", sizeof(GtkContainerAccessibleClass), tabAccessibleClassInit,
      sizeof(GtkContainerAccessible), nullptr, static_cast<GTypeFlags>(0));
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), type);
}

TabTap::TabTap(TabController* const& controller, int index)
    : Glib::ObjectBase("UloTabTap"), Glib::ExtraClassInit(tabTapClassInit), controller_(controller), index_(index) {}

}  // namespace

bool tabChosen(const Gtk::Widget& tab) {
  const auto* tap = dynamic_cast<const TabTap*>(tab.get_parent());
  return tap != nullptr && tap->chosen();
}

// ---- TabController

TabController::TabController(int length, int initialIndex)
    : length_(std::max(1, length)),
      index_(std::clamp(initialIndex, 0, length_ - 1)),
      value_(index_) {}

void TabController::setValue(double value) {
  if (value == value_) return;
  value_ = value;
  animationChanged_.emit();
}

void TabController::animateTo(int index, bool animate) {
  index = std::clamp(index, 0, length_ - 1);
  const bool changed = index != index_;
  index_ = index;
  if (changed) indexChanged_.emit(index_);
  const double target = index;
  animation_.run(value_, target, animate ? kDuration : std::chrono::milliseconds(0),
                 [this](double v) { setValue(v); });
}

void TabController::setOffset(double offset) {
  animation_.stop();
  setValue(std::clamp(index_ + offset, 0.0, static_cast<double>(length_ - 1)));
}

// ---- BrindleTabBar

BrindleTabBar::BrindleTabBar(const ThemeData& theme, std::vector<Gtk::Widget*> tabs, TabController& controller,
                             double padding, bool enabled)
    : theme_(theme), tabs_(std::move(tabs)), controller_(&controller), enabled_(enabled) {
  set_has_window(false);
  scroll_.setWidget(this);
  // Pages that move with the controller take it over (BrindleTabView): they are what a glide shows.
  if (controller.animationWidget() == nullptr) controller.animateOn(*this);
  get_style_context()->add_class("brindle-tab-bar");
  row_.set_border_width(0);
  row_.set_margin_start(px(padding));
  row_.set_margin_end(px(padding));
  row_.set_margin_top(px(padding));
  row_.set_margin_bottom(px(padding));
  row_.set_valign(Gtk::ALIGN_START);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto* tap = Gtk::manage(new TabTap(controller_, static_cast<int>(i)));
    tap->get_style_context()->add_class("brindle-tab-tap");
    tap->add(*tabs_[i]);
    tap->signal_button_release_event().connect([this, i](GdkEventButton* event) {
      if (event->button != 1 || !enabled_) return false;
      controller_->animateTo(static_cast<int>(i));
      return true;
    });
    makeKeyboardTab(*tap, i);
    tabs_[i]->show();
    tap->show();
    row_.pack_start(*tap, Gtk::PACK_SHRINK);
  }
  row_.show();
  row_.set_parent(*this);
  value_ = controller.animationValue();
  currentIndex_ = static_cast<int>(std::lround(value_));
  listen();
  applyValue();
}

// A tab is a focus stop named as its tab: Enter and Space choose it, the arrows take the focus to its
// neighbour without choosing it (each choice loads a page).
void BrindleTabBar::makeKeyboardTab(Gtk::EventBox& tap, std::size_t index) {
  // A tab that is a control of its own (a button) is the focus stop already: one stop per tab.
  if (!tabs_[index]->get_can_focus()) {
    makeFocusStop(tap, [this, index] {
      if (enabled_) controller_->animateTo(static_cast<int>(index));
    });
    if (auto accessible = tap.get_accessible()) {
      accessible->set_role(Atk::ROLE_PAGE_TAB);
      if (auto inner = tabs_[index]->get_accessible()) accessible->set_name(inner->get_name());
    }
  }
  tap.signal_key_press_event().connect([this, &tap, index](GdkEventKey* event) {
    if (!enabled_ || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return false;
    int step = 0;
    if (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left) step = -1;
    if (event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_KP_Right) step = 1;
    if (step == 0) return false;
    // The row runs from the right in a right-to-left interface.
    if (tap.get_direction() == Gtk::TEXT_DIR_RTL) step = -step;
    const auto next = static_cast<long>(index) + step;
    if (next < 0 || next >= static_cast<long>(tabs_.size())) return true;  // the arrows stay in the row
    Gtk::Widget* neighbour = tabs_[static_cast<std::size_t>(next)];
    if (!neighbour->get_can_focus()) neighbour = neighbour->get_parent();
    if (neighbour != nullptr) neighbour->grab_focus();
    return true;
  });
}

BrindleTabBar::~BrindleTabBar() {
  connection_.disconnect();
  // The row is a member: out of the viewport or the bar before they go, which would destroy it.
  if (Gtk::Container* holder = row_.get_parent(); holder != nullptr) gtk_container_remove(holder->gobj(), GTK_WIDGET(row_.gobj()));
  if (scroller_ != nullptr) gtk_container_remove(gobj(), GTK_WIDGET(scroller_->gobj()));
}

void BrindleTabBar::setScrollable(bool scrollable) {
  scrollable_ = scrollable;
  queue_resize();
}

Gtk::Widget* BrindleTabBar::child() const {
  if (scroller_ != nullptr) return scroller_;
  return row_.get_parent() == this ? const_cast<Gtk::Box*>(&row_) : nullptr;
}

void BrindleTabBar::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (Gtk::Widget* widget = child()) callback(widget->gobj(), data);
}

void BrindleTabBar::on_add(Gtk::Widget*) {}

void BrindleTabBar::on_remove(Gtk::Widget* widget) {
  if (widget != child()) return;
  if (widget == scroller_) scroller_ = nullptr;
  widget->unparent();
}

Gtk::SizeRequestMode BrindleTabBar::get_request_mode_vfunc() const {
  const Gtk::Widget* widget = child();
  return widget != nullptr ? widget->get_request_mode() : Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

// As a scrolled window that scrolls sideways only: no width of its own when it scrolls (it asks for its
// tabs' width, so a bar placed at its natural width shows them all while they fit), the row's height.
void BrindleTabBar::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* widget = child()) widget->get_preferred_width(minimum, natural);
  if (scrollable_) minimum = 0;
}

void BrindleTabBar::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* widget = child()) widget->get_preferred_width_for_height(height, minimum, natural);
  if (scrollable_) minimum = 0;
}

void BrindleTabBar::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* widget = child()) widget->get_preferred_height(minimum, natural);
}

void BrindleTabBar::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* widget = child()) widget->get_preferred_height_for_width(width, minimum, natural);
}

void BrindleTabBar::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (scrollable_ && scroller_ == nullptr && row_.get_parent() == this) {
    // A viewport gives the row at least its minimum width and scrolls what exceeds the bar.
    int minimum = 0, natural = 0;
    row_.get_preferred_width_for_height(allocation.get_height(), minimum, natural);
    if (minimum > allocation.get_width()) scrollRow();
  }
  Gtk::Widget* widget = child();
  if (widget == nullptr) return;
  int minimum = 0, natural = 0;
  widget->get_preferred_width(minimum, natural);  // measured before it is placed, as GTK expects
  widget->get_preferred_height(minimum, natural);
  widget->size_allocate(allocation);
}

void BrindleTabBar::scrollRow() {
  // Clamped at both ends and without a scroll bar: the row scrolls by wheel, drag or the selection.
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  scroller->set_propagate_natural_height(true);
  scroller->set_propagate_natural_width(true);
  scroller->set_overlay_scrolling(true);
  gtk_container_remove(gobj(), GTK_WIDGET(row_.gobj()));
  scroller->add(row_);
  scroller->show();
  scroller_ = scroller;
  scroller->set_parent(*this);
}

void BrindleTabBar::listen() {
  connection_.disconnect();
  connection_ = controller_->signalAnimation().connect([this] { onAnimation(); });
}

void BrindleTabBar::setController(TabController& controller) {
  if (&controller == controller_) return;
  controller_ = &controller;
  if (controller.animationWidget() == nullptr) controller.animateOn(*this);
  listen();
  // The home page's new controllers start on their last tab; the next move corrects this.
  value_ = controller.length() - 1;
  applyValue();
}

void BrindleTabBar::onAnimation() {
  value_ = controller_->animationValue();
  applyValue();
  const int i = static_cast<int>(std::lround(value_));
  if (i != currentIndex_) {
    for (Gtk::Widget* tab : tabs_) {
      if (auto* tap = dynamic_cast<TabTap*>(tab->get_parent())) {
        Gtk::Widget& control = tab->get_can_focus() ? *tab : static_cast<Gtk::Widget&>(*tap);
        atk_object_notify_state_change(gtk_widget_get_accessible(control.gobj()), ATK_STATE_SELECTED, tap->chosen());
      }
    }
    // Scroll only where the value rests: a fling across several tabs scrolls once, to the last.
    scrollDelay_ = murmel::async::defaultClock().schedule(kScrollDelay, [this, i] {
      if (currentIndex_ == i) scrollToIndex(i);
    });
  }
  currentIndex_ = i;
}

void BrindleTabBar::applyValue() {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (auto* scope = dynamic_cast<BrindleTabScope*>(tabs_[i])) {
      scope->setSelectionValue(tabSelectionValue(value_, static_cast<int>(i)));
    }
  }
}

double BrindleTabBar::scrollOffset() const {
  return scroller_ != nullptr ? scroller_->get_hadjustment()->get_value() : 0.0;
}

double BrindleTabBar::maxScrollOffset() const {
  if (scroller_ == nullptr) return 0;
  const auto adjustment = scroller_->get_hadjustment();
  return std::max(0.0, adjustment->get_upper() - adjustment->get_page_size());
}

void BrindleTabBar::scrollToIndex(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  // From the tabs' natural widths, not their allocations: the labels that just folded or unfolded have
  // not been laid out again yet, and the row gives every tab its natural width.
  double start = row_.get_margin_start();
  double width = 0;
  double content = row_.get_margin_start() + row_.get_margin_end();
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    int minimum = 0, natural = 0;
    tabs_[i]->get_parent()->get_preferred_width(minimum, natural);
    if (static_cast<int>(i) < index) start += natural + row_.get_spacing();
    if (static_cast<int>(i) == index) width = natural;
    content += natural + (i > 0 ? row_.get_spacing() : 0);
  }
  const double viewport = get_allocated_width();
  scrollTarget_ = centredScrollOffset(start, width, viewport, content);
  if (scroller_ == nullptr) return;  // the row fits: nothing to scroll
  auto adjustment = scroller_->get_hadjustment();
  scroll_.run(adjustment->get_value(), scrollTarget_, longDuration(theme_),
              [adjustment](double v) { adjustment->set_value(v); });
}

// ---- BrindleTabView

// The pages side by side, placed by the controller's value; only the one or two in view are shown.
class BrindleTabView::Strip : public Gtk::Container {
 public:
  Strip() { set_has_window(false); }

  void setPosition(double position) {
    position_ = position;
    queue_allocate();
  }
  void addPage(Gtk::Widget& page) {
    pages_.push_back(&page);
    page.set_parent(*this);
    page.show();
  }

 protected:
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    const std::vector<Gtk::Widget*> pages = pages_;  // the callback may remove one
    for (Gtk::Widget* page : pages) callback(page->gobj(), data);
  }
  void on_add(Gtk::Widget* widget) override { addPage(*widget); }
  void on_remove(Gtk::Widget* widget) override {
    auto it = std::find(pages_.begin(), pages_.end(), widget);
    if (it == pages_.end()) return;
    const bool visible = widget->get_visible();
    widget->unparent();
    pages_.erase(it);
    if (visible) queue_resize();
  }
  GType child_type_vfunc() const override { return Gtk::Widget::get_type(); }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { measure(true, minimum, natural); }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override { measure(false, minimum, natural); }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The neighbour sliding in is laid out beyond the view; only the view's own area shows.
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->clip();
    return Gtk::Container::on_draw(cr);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    set_clip(allocation);
    const int width = allocation.get_width();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const double offset = static_cast<double>(i) - position_;
      const bool inView = std::abs(offset) < 1.0;
      pages_[i]->set_child_visible(inView);
      if (!inView) continue;
      Gtk::Allocation child(allocation.get_x() + static_cast<int>(std::lround(offset * width)), allocation.get_y(),
                            width, allocation.get_height());
      pages_[i]->size_allocate(child);
    }
  }

 private:
  void measure(bool horizontal, int& minimum, int& natural) const {
    minimum = natural = 0;
    for (Gtk::Widget* page : pages_) {
      if (!page->get_visible()) continue;
      int min = 0, nat = 0;
      if (horizontal) {
        page->get_preferred_width(min, nat);
      } else {
        page->get_preferred_height(min, nat);
      }
      minimum = std::max(minimum, min);
      natural = std::max(natural, nat);
    }
  }

  std::vector<Gtk::Widget*> pages_;
  double position_ = 0;
};

BrindleTabView::BrindleTabView(std::vector<Gtk::Widget*> pages, TabController& controller, double viewportWidth)
    : strip_(Gtk::manage(new Strip())), controller_(&controller), viewportWidth_(viewportWidth) {
  get_style_context()->add_class("brindle-tab-view");
  // Its own window clips the neighbour page that slides in.
  set_visible_window(true);
  set_app_paintable(true);
  for (Gtk::Widget* page : pages) strip_->addPage(*page);
  strip_->setPosition(controller.animationValue());
  strip_->show();
  add(*strip_);
  connection_ = controller_->signalAnimation().connect([this] { strip_->setPosition(controller_->animationValue()); });
  controller.animateOn(*this);

  drag_ = Gtk::GestureDrag::create(*this);
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect([this](double, double) { dragBegin(); });
  drag_->signal_drag_update().connect([this](double dx, double dy) {
    dragUpdate(dx, dy);
    if (swiping_) drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  });
  drag_->signal_drag_end().connect([this](double, double) { dragEnd(flingVelocity_); });
  swipe_ = Gtk::GestureSwipe::create(*this);
  swipe_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  swipe_->signal_swipe().connect([this](double vx, double) { flingVelocity_ = vx; });
}

BrindleTabView::~BrindleTabView() { connection_.disconnect(); }

void BrindleTabView::setController(TabController& controller) {
  connection_.disconnect();
  controller_ = &controller;
  connection_ = controller_->signalAnimation().connect([this] { strip_->setPosition(controller_->animationValue()); });
  strip_->setPosition(controller.animationValue());
  controller.animateOn(*this);
}

void BrindleTabView::setTouchOnly(bool touchOnly) {
  drag_->set_touch_only(touchOnly);
  swipe_->set_touch_only(touchOnly);
}

void BrindleTabView::dragBegin() {
  swiping_ = false;
  decided_ = false;
  lastDx_ = 0;
  flingVelocity_ = 0;
  startValue_ = controller_->animationValue();
}

void BrindleTabView::dragUpdate(double dx, double dy) {
  lastDx_ = dx;
  if (!swiping_) {
    // A drag that turns vertical first belongs to the page (its list scrolls).
    if (!decided_ && std::abs(dy) > std::abs(dx) && std::abs(dy) >= dragStartThreshold()) decided_ = true;
    if (decided_) return;
    if (!swipePages(dx, dragStartThreshold(), get_allocated_width())) return;
    swiping_ = true;
    decided_ = true;
  }
  const auto pages = swipePages(dx, dragStartThreshold(), get_allocated_width()).value_or(0);
  controller_->setOffset(startValue_ - controller_->index() + pages);
}

void BrindleTabView::dragEnd(double velocityX) {
  if (!swiping_) return;
  swiping_ = false;
  const double width = std::max(1, get_allocated_width());
  controller_->animateTo(settlePage(controller_->animationValue(), -velocityX / width, controller_->length()));
}

}  // namespace ulo
