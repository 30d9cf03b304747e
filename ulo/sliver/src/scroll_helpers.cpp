/*
 * Turns scroll positions into page furniture: a published scroll direction, a button back to the
 * top and an app bar that slides away with the content. A ScrollDirectionListener filters the
 * view's scroll reports, and ScrollToTop combines its direction with the offset to decide whether
 * the button shows. FloatingAppBar follows the vertical adjustment instead and keeps how much of
 * the bar is hidden, which SlidingSlot reads when it is allocated. ScrollingColumn nests these
 * around one view, creating the listener first because the button subscribes to it.
 */
#include "ulo/sliver/scroll_helpers.h"

#include <gtkmm/box.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>
#include <glibmm/main.h>

#include <cmath>

#include "murmel/router/router_view.h"
#include "ulo/routes/curves.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

ScrollDirectionListener::ScrollDirectionListener(LazySliverView& view) {
  scrolled_ = view.signalScrolled().connect([this](const ScrollMetrics& m) {
    // The view reports every layout; one that leaves the place where it was is no scroll. Taken as one,
    // its zero step would count as a step down and restart the travel a reader scrolling back has made.
    if (m.pixels == seenPixels_) return;
    seenPixels_ = m.pixels;
    // onScroll returns true only when the published direction turns, so subscribers hear turns and
    // not every step.
    if (tracker_.onScroll(m.pixels, m.maxScrollExtent)) changed_.emit(tracker_.published());
  });
  // Its page is known once the view is placed and shown.
  mapped_ = view.signal_map().connect([this, &view] { watchRoute(view); });
}

ScrollDirectionListener::~ScrollDirectionListener() {
  scrolled_.disconnect();
  mapped_.disconnect();
  pushedOver_.close();
}

// Runs each time the view is mapped until an enclosing route is found, then drops the map
// connection so that the navigator is subscribed to once.
void ScrollDirectionListener::watchRoute(Gtk::Widget& view) {
  const auto enclosing = murmel::router::NavigatorView::enclosing(view);
  if (!enclosing.route) return;  // not in a navigator's page (yet)
  mapped_.disconnect();
  // Held weakly so that this subscription does not keep a removed page's route alive. An expired
  // route locks to null, and the null test on the outgoing route keeps that from matching a push
  // that covers nothing.
  std::weak_ptr<murmel::router::Route> page = enclosing.route;
  pushedOver_ = enclosing.view->navigator().listen([this, page](const murmel::router::NavigatorChange& change) {
    if (change.kind == murmel::router::NavigatorChange::Kind::push && change.outgoing != nullptr &&
        change.outgoing == page.lock()) {
      set(ScrollDirection::forward);
    }
  });
}

// Publishes at once, without the travel that onScroll asks for, and stays silent if the direction
// is already the published one.
void ScrollDirectionListener::set(ScrollDirection direction) {
  if (tracker_.set(direction)) changed_.emit(direction);
}

ScrollToTop::ScrollToTop(LazySliverView& view, ScrollDirectionListener* direction, int margin, int iconSize,
                         Gtk::Widget* number, std::chrono::milliseconds shortDuration)
    : view_(view), direction_(direction), fade_(std::make_unique<ValueAnimation>()), short_(shortDuration) {
  get_style_context()->add_class("scroll-to-top");
  add(view_);
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, margin / 2));
  auto* arrow = Gtk::manage(new Gtk::Image());
  arrow->set_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_BUTTON);
  arrow->set_pixel_size(iconSize);
  row->pack_start(*arrow, Gtk::PACK_SHRINK);
  if (number) row->pack_start(*number, Gtk::PACK_SHRINK);
  row->show_all();
  button_.add(*row);
  button_.get_style_context()->add_class("card-button");
  button_.get_style_context()->add_class("alternate-card");
  button_.signal_clicked().connect([this] { scrollToTop(); });
  button_.show();
  holder_.set_visible_window(false);
  holder_.add(button_);
  holder_.set_halign(Gtk::ALIGN_CENTER);
  holder_.set_valign(Gtk::ALIGN_END);
  holder_.set_margin_bottom(margin);
  // Hidden, it takes no clicks and no keyboard focus; it shows from the first step of its fade.
  holder_.set_no_show_all(true);
  add_overlay(holder_);
  fade_->setWidget(this);
  // Connected ahead of the default handler, so this placement wins for the holder; returning false
  // leaves other overlay children to the default one.
  signal_get_child_position().connect(
      [this](Gtk::Widget* widget, Gdk::Rectangle& position) {
        if (widget != &holder_) return false;
        int minimum = 0, width = 0, height = 0;
        holder_.get_preferred_width(minimum, width);
        holder_.get_preferred_height_for_width(width, minimum, height);
        // Out of view it stands one button height (its margins counted) below its place.
        const double below = (1 - presence_) * (height + holder_.get_margin_bottom());
        // The preferred height already includes the holder's margins. With a 40 px button and a
        // bottom margin of 16, height is 56 and the full travel 72, so at presence 0.25 the holder
        // stands 54 px below its place.
        position = Gdk::Rectangle((get_allocated_width() - width) / 2,
                                  get_allocated_height() - height + static_cast<int>(std::lround(below)), width,
                                  height);
        return true;
      },
      false);
  scrolled_ = view_.signalScrolled().connect([this](const ScrollMetrics&) { update(); });
  // Without a listener there is no direction to go by, and update() keeps the button hidden.
  if (direction_) directionChanged_ = direction_->signalChanged().connect([this](ScrollDirection) { update(); });
}

ScrollToTop::~ScrollToTop() {
  scrolled_.disconnect();
  directionChanged_.disconnect();
  fade_->stop();
  // The callback captures this but is registered on the view, which may live longer than the
  // overlay.
  if (tick_) view_.remove_tick_callback(tick_);
}

double ScrollToTop::screenHeight() const {
  // The window's height, the list's own where it stands in none yet.
  const Gtk::Widget* top = view_.get_toplevel();
  // get_toplevel() returns the topmost ancestor even when that is no window, hence the second
  // test.
  if (top != nullptr && top->get_is_toplevel()) return top->get_allocated_height();
  return view_.metrics().viewport;
}

// Shows the button only beyond one window height and while the published direction is forward. In
// a 600 px window, 1970 reached by scrolling back qualifies and 270 does not.
void ScrollToTop::update() {
  const ScrollMetrics m = view_.metrics();
  const bool show = direction_ && m.pixels > screenHeight() && direction_->direction() == ScrollDirection::forward;
  // Scroll reports keep coming during a fade; without this return each would start it again.
  if (show == show_) return;
  show_ = show;
  // Fade and slide together, from where they stand, ease-in-out both ways.
  fade_->run(presence_, show ? 1.0 : 0.0, short_, [this](double value) { setPresence(value); }, {},
             [](double t) { return transform(Curve::easeInOut, t); });
}

// Applies one step of the fade. Opacity alone would leave an invisible button clickable, so
// visibility follows it, and the resize makes the overlay ask for the holder's position again.
void ScrollToTop::setPresence(double presence) {
  presence_ = presence;
  holder_.set_opacity(presence);
  holder_.set_visible(presence > 0);
  queue_resize();
}

// Glides to the top from up to five window heights down and jumps from farther away: with a 600 px
// window, 2400 glides and 3100 jumps.
void ScrollToTop::scrollToTop() {
  const ScrollMetrics m = view_.metrics();
  // A glide still running would go on setting its own offsets against the new one.
  if (tick_) {
    view_.remove_tick_callback(tick_);
    tick_ = 0;
  }
  if (m.pixels > 5 * screenHeight()) {
    view_.jumpTo(0);
    return;
  }
  const double from = m.pixels;
  // Shared with the callback, which outlives this call. The value -1 marks that no frame has come
  // yet, so time counts from the first frame and a late start skips none of the curve.
  auto start = std::make_shared<gint64>(-1);
  tick_ = view_.add_tick_callback([this, from, start](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    if (*start < 0) *start = clock->get_frame_time();
    // Frame times are in microseconds, hence the factor of 1000. The cap keeps a late last frame
    // from running past the end of the curve.
    const double t = std::min(1.0, static_cast<double>(clock->get_frame_time() - *start) / (kAnimationMs * 1000.0));
    view_.jumpTo(from * (1 - transform(Curve::easeOut, t)));
    if (t >= 1.0) {
      // Returning false removes the callback, so its id must not stay behind for a later click or
      // the destructor to remove.
      tick_ = 0;
      return false;
    }
    return true;
  });
}

// The hidden height is asked for at each allocation, so whoever changes it has to queue one for
// the child to move.
SlidingSlot::SlidingSlot(std::function<double()> hidden) : hidden_(std::move(hidden)) { set_has_window(false); }

void SlidingSlot::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  int minimum = 0, natural = 0;
  child->get_preferred_height_for_width(allocation.get_width(), minimum, natural);
  // The child keeps its natural height and only moves, so the bar slides instead of being
  // squeezed. With 64 px of height and 30 hidden, in a slot at 0, it reaches from -30 to 34.
  Gtk::Allocation inner(allocation.get_x(), allocation.get_y() - static_cast<int>(std::lround(hidden_())),
                        allocation.get_width(), natural);
  child->size_allocate(inner);
}

// Lays the bar over content, or over the scroller itself when content is null. Given content, the
// scroller has to be placed within it by the caller, since only its adjustment is used here.
FloatingAppBar::FloatingAppBar(Gtk::ScrolledWindow& scroller, Gtk::Widget& bar, Gtk::Widget* content)
    : scroller_(scroller), bar_(bar), slot_(std::make_unique<SlidingSlot>([this] { return header_.hidden(); })) {
  get_style_context()->add_class("floating-app-bar");
  slot_->get_style_context()->add_class("floating-header");
  Gtk::Widget& main = content != nullptr ? *content : scroller;
  add(main);
  main.show();
  slot_->add(bar_);
  bar_.show();
  slot_->show();
  slot_->set_valign(Gtk::ALIGN_START);
  add_overlay(*slot_);
  room_.show();
  // A lazy list gets the room under the bar as its first sliver; other scrollers get a top margin
  // in setExtent().
  if (auto* lazy = dynamic_cast<LazySliverView*>(&scroller_)) lazy->prependLeadingSliver(room_);

  signal_get_child_position().connect(
      [this](Gtk::Widget* widget, Gdk::Rectangle& position) {
        if (widget != slot_.get()) return false;
        const int width = get_allocated_width();
        int minimum = 0, natural = 0;
        bar_.get_preferred_height_for_width(width, minimum, natural);
        if (natural != extent_) {
          // Not while the overlay allocates: the room changes the scroller's content.
          extentIdle_.disconnect();
          extentIdle_ = Glib::signal_idle().connect([this, natural] {
            setExtent(natural);
            return false;
          }, Glib::PRIORITY_HIGH_IDLE);
        }
        const int shown = static_cast<int>(std::lround(header_.shown()));
        // A negative extent_ means that no height has been applied yet, so the bar shows at its
        // natural height. The slot is never given less than one pixel.
        position = Gdk::Rectangle(0, 0, width, std::max(1, extent_ < 0 ? natural : shown));
        return true;
      },
      false);
  valueChanged_ = scroller_.get_vadjustment()->signal_value_changed().connect([this] { onValueChanged(); });
}

FloatingAppBar::~FloatingAppBar() {
  valueChanged_.disconnect();
  // A pending idle call captures this and must not run after destruction.
  extentIdle_.disconnect();
}

void FloatingAppBar::setExtent(int extent) {
  if (extent == extent_) return;
  extent_ = extent;
  header_.setExtent(extent);
  if (dynamic_cast<LazySliverView*>(&scroller_) != nullptr) {
    room_.set_size_request(-1, extent);
  } else {
    // GTK wraps a child that cannot scroll by itself in a viewport; the margin belongs on the
    // widget inside.
    auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller_.get_child());
    if (Gtk::Widget* inner = viewport != nullptr ? viewport->get_child() : scroller_.get_child()) {
      // The content's own margin is read once, before the first change, so that extents replace
      // each other instead of adding up. With 8 px of its own, extents of 64 and then 80 give 72
      // and then 88.
      if (ownMargin_ < 0) ownMargin_ = inner->get_margin_top();
      inner->set_margin_top(ownMargin_ + extent);
    }
  }
  slot_->queue_resize();
}

void FloatingAppBar::onValueChanged() {
  const double before = header_.hidden();
  const double pixels = scroller_.get_vadjustment()->get_value();
  const auto* lazy = dynamic_cast<const LazySliverView*>(&scroller_);
  // An offset changed by the list's own layout, as when rows arrive above, is no movement of the
  // reader. It resets the reference position without sliding the bar.
  if (lazy != nullptr && lazy->layingOut()) {
    header_.onCorrection(pixels);
  } else {
    header_.onScroll(pixels);
  }
  if (header_.hidden() == before) return;
  // A bar scrolled wholly away leaves no slot to catch clicks.
  slot_->set_child_visible(header_.shown() >= 0.5);
  slot_->queue_allocate();
}

// Scrolls one ordinary widget with the list's machinery: the column is a trailing sliver that
// fills the viewport when it is short, and the row builder supplies nothing.
ScrollingColumn::ScrollingColumn(Gtk::Widget& column, Gtk::Widget& bar, int margin, int iconSize)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  view_ = Gtk::manage(new LazySliverView([](std::size_t) { return std::unique_ptr<Gtk::Widget>(); }));
  view_->addTrailingSliver(column, true);
  column.show();
  view_->set_vexpand(true);
  view_->set_can_focus(false);  // the column's controls take the keys, and the view follows them
  direction_ = std::make_unique<ScrollDirectionListener>(*view_);
  scrollToTop_ = std::make_unique<ScrollToTop>(*view_, direction_.get(), margin, iconSize);
  // The bar lies over the button's overlay, yet follows the view inside it.
  floating_ = std::make_unique<FloatingAppBar>(*view_, bar, scrollToTop_.get());
  pack_start(*floating_, Gtk::PACK_EXPAND_WIDGET);
  view_->show();
  scrollToTop_->show();
  floating_->show();
}

// Wraps plain content without the button. With horizontal scrolling off, the content's minimum
// width becomes the page's. The widgets created here are managed, so the container that takes the
// result owns them.
Gtk::Widget* scrollingPage(Gtk::Widget& content, Gtk::Widget& appBar) {
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(content);
  return Gtk::manage(new BrindleScaffold(*Gtk::manage(new FloatingAppBar(*scroller, appBar))));
}

}  // namespace ulo
