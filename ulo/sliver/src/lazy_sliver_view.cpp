#include "ulo/sliver/lazy_sliver_view.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "murmel/log/logger.h"
#include "ulo/widgets/deferred_style_box.h"

namespace ulo {

LazySliverView::LazySliverView(Recycler recycler, double estimatedHeight)
    : LazySliverView(Builder(), estimatedHeight) {
  recycler_ = std::move(recycler);
}

LazySliverView::LazySliverView(Builder builder, double estimatedHeight)
    : builder_(std::move(builder)), layout_(estimatedHeight) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  get_style_context()->add_class("lazy-sliver-view");
  // The few cards built past the view are put away only when the theme changes, not while scrolling.
  DeferredStyleBox::buildsOnlyNearView(*this);
  canvas_.put(leading_, 0, 0);
  canvas_.put(trailing_, 0, 0);
  leading_.show();
  trailing_.show();
  canvas_.show();
  add(canvas_);
  // The row with the keyboard focus (the control inside it) is brought into view.
  canvas_.set_focus_vadjustment(get_vadjustment());
  if (auto accessible = canvas_.get_accessible()) accessible->set_role(Atk::ROLE_LIST);
  get_vadjustment()->signal_value_changed().connect([this] { relayout(); });
  // Width changes, and items or slivers that change their size, come back as a new allocation.
  canvas_.signal_size_allocate().connect([this](Gtk::Allocation&) { scheduleLayout(); });
  signal_realize().connect(sigc::mem_fun(*this, &LazySliverView::watchFrameClock));
  signal_unrealize().connect(sigc::mem_fun(*this, &LazySliverView::unwatchFrameClock));
}

LazySliverView::~LazySliverView() {
  unwatchFrameClock();
  idle_.disconnect();
  for (auto it = built_.begin(); it != built_.end();) freeItem(it++, false);
  refocus_.disconnect();  // after the rows: freeing the focused one asks for it
  for (Built& item : pool_) {
    canvas_.remove(*item.frame);
    item.frame->remove(*item.widget);
  }
}

void LazySliverView::scheduleLayout() {
  if (idle_.connected()) return;
  // Before the next frame's layout and paint.
  idle_ = Glib::signal_idle().connect(
      [this] {
        relayout();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void LazySliverView::watchFrameClock() {
  unwatchFrameClock();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
  if (clock == nullptr) return;
  clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  clockLayout_ = g_signal_connect_swapped(
      clock_, "layout", G_CALLBACK(+[](LazySliverView* view) { view->relayoutBeforePaint(); }), this);
}

void LazySliverView::unwatchFrameClock() {
  if (clock_ == nullptr) return;
  g_signal_handler_disconnect(clock_, clockLayout_);
  g_object_unref(clock_);
  clock_ = nullptr;
  clockLayout_ = 0;
}

void LazySliverView::relayoutBeforePaint() {
  // GTK's own sizer may run before or after this in the layout phase; the phase is run again while
  // anyone asks for it, so what this moves is allocated before the paint.
  if (idle_.connected() && !inLayout_) relayout();
}

void LazySliverView::layoutNow() {
  idle_.disconnect();
  relayout();
}

double LazySliverView::viewportHeight() const {
  const double page = get_vadjustment()->get_page_size();
  return page > 0 ? page : std::max(0, get_allocated_height());
}

int LazySliverView::contentWidth() const {
  return canvas_.get_allocated_width();
}

double LazySliverView::measure(Gtk::Widget& widget, int width) const {
  if (!widget.get_visible()) return 0;
  int minimum = 0;
  int natural = 0;
  widget.get_preferred_height_for_width(width, minimum, natural);
  // The layout container allocates the minimum size.
  return minimum;
}

void LazySliverView::freeItem(std::map<std::size_t, Built>::iterator it, bool recycle) {
  if (!it->second.key.empty()) visibility_.forget(it->second.key);
  if (canvas_.get_focus_child() == it->second.frame.get()) refocusSoon();
  // A reused row stays in the canvas, unmapped; the pool never holds more than a screenful or two.
  if (recycle && recycler_.bind && pool_.size() < 64) {
    it->second.frame->set_child_visible(false);
    it->second.key.clear();
    pool_.push_back(std::move(it->second));
    built_.erase(it);
    return;
  }
  canvas_.remove(*it->second.frame);
  it->second.frame->remove(*it->second.widget);
  built_.erase(it);
}

void LazySliverView::shiftBuilt(std::size_t at, std::ptrdiff_t by) {
  std::map<std::size_t, Built> shifted;
  for (auto& [index, item] : built_) {
    const std::size_t key = index >= at ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + by) : index;
    shifted.emplace(key, std::move(item));
  }
  built_ = std::move(shifted);
}

void LazySliverView::setCount(std::size_t count) {
  if (count < layout_.count()) {
    for (auto it = built_.lower_bound(count); it != built_.end();) freeItem(it++);
  }
  layout_.setCount(count);
  scheduleLayout();
}

void LazySliverView::insertItems(std::size_t at, std::size_t n) {
  if (n == 0) return;
  at = std::min(at, layout_.count());
  const double value = get_vadjustment()->get_value();
  std::optional<ScrollAnchor> anchor = pendingAnchor_ ? pendingAnchor_ : layout_.anchorAt(value);
  if (!anchor && layout_.count() > 0) anchor = ScrollAnchor{0, value - layout_.offsetOf(0)};
  layout_.insert(at, n);
  shiftBuilt(at, static_cast<std::ptrdiff_t>(n));
  if (anchor && anchor->index >= at) anchor->index += n;
  pendingAnchor_ = anchor;
  if (pendingIndex_ && pendingIndex_->first >= at) pendingIndex_->first += n;
  scheduleLayout();
}

void LazySliverView::removeItems(std::size_t at, std::size_t n) {
  if (at >= layout_.count() || n == 0) return;
  n = std::min(n, layout_.count() - at);
  const double value = get_vadjustment()->get_value();
  std::optional<ScrollAnchor> anchor = pendingAnchor_ ? pendingAnchor_ : layout_.anchorAt(value);
  for (auto it = built_.lower_bound(at); it != built_.end() && it->first < at + n;) freeItem(it++);
  layout_.remove(at, n);
  shiftBuilt(at + n, -static_cast<std::ptrdiff_t>(n));
  if (anchor) {
    if (anchor->index >= at + n) {
      anchor->index -= n;
    } else if (anchor->index >= at) {
      anchor = ScrollAnchor{at, 0};  // the item read was removed: the next one takes its place
    }
  }
  pendingAnchor_ = anchor;
  pendingIndex_.reset();
  scheduleLayout();
}

void LazySliverView::reset(std::size_t count) {
  for (auto it = built_.begin(); it != built_.end();) freeItem(it++, false);
  layout_.clear();
  layout_.setCount(count);
  pendingAnchor_.reset();
  pendingIndex_.reset();
  get_vadjustment()->set_value(0);
  scheduleLayout();
}

LazySliverView::Built LazySliverView::buildItem(std::size_t index, int width) {
  const std::string key = keyOf_ ? keyOf_(index) : std::string();
  if (recycler_.bind) {
    if (!pool_.empty()) {
      Built item = std::move(pool_.back());
      pool_.pop_back();
      bindItem(*item.widget, index);
      item.frame->set_child_visible(true);
      item.y = -1;
      item.key = key;
      return item;
    }
  }
  std::unique_ptr<Gtk::Widget> widget;
  try {
    widget = recycler_.create ? recycler_.create() : builder_(index);
  } catch (...) {
    logBuildFailure(index, std::current_exception());  // an empty row in its place; the others still show
  }
  if (!widget) widget = std::make_unique<Gtk::Box>();
  if (recycler_.bind) bindItem(*widget, index);
  widget->show();
  std::unique_ptr<Gtk::Box> frame = std::make_unique<RowBox>();
  frame->set_size_request(width, -1);
  frame->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
  frame->show();
  if (auto accessible = frame->get_accessible()) {
    // A gap between entries is no item of the list: a screen reader would count every entry twice.
    auto inner = widget->get_accessible();
    const bool gap = inner && inner->get_role() == Atk::ROLE_SEPARATOR;
    accessible->set_role(gap ? Atk::ROLE_SEPARATOR : Atk::ROLE_LIST_ITEM);
  }
  // An item that changes height by itself (a picture or a deferred card arrived) moves what follows it.
  auto lastHeight = std::make_shared<int>(-1);
  frame->signal_size_allocate().connect([this, lastHeight](Gtk::Allocation& a) {
    if (*lastHeight >= 0 && a.get_height() != *lastHeight && !inLayout_) {
      scheduleLayout();
      // Still in this frame: the layout phase runs once more, and the rows below move before the paint.
      if (clock_ != nullptr) gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_LAYOUT);
    }
    *lastHeight = a.get_height();
  });
  canvas_.put(*frame, 0, static_cast<int>(std::lround(layout_.offsetOf(index))));
  return Built{std::move(frame), std::move(widget), layout_.offsetOf(index), key};
}

void LazySliverView::refocusSoon() {
  if (refocus_.connected()) return;
  // After the layout that freed it, once the rows in view are built; only while nobody else took the focus.
  refocus_ = Glib::signal_idle().connect([this] {
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (window == nullptr || window->get_focus() != nullptr || !get_mapped()) return false;
    // A row that starts in view, taking the focus where it stands: the view does not move for it.
    const double top = get_vadjustment()->get_value();
    const IndexRange range = visibleRange();
    gtk_container_set_focus_vadjustment(GTK_CONTAINER(canvas_.gobj()), nullptr);
    for (std::size_t i = range.first; i < range.last; ++i) {
      auto it = built_.find(i);
      if (it == built_.end() || layout_.offsetOf(i) + 0.5 < top) continue;
      if (it->second.frame->child_focus(Gtk::DIR_TAB_FORWARD)) break;
    }
    canvas_.set_focus_vadjustment(get_vadjustment());
    return false;
  });
}

void LazySliverView::bindItem(Gtk::Widget& row, std::size_t index) {
  try {
    recycler_.bind(row, index);
  } catch (...) {
    logBuildFailure(index, std::current_exception());
  }
}

void LazySliverView::logBuildFailure(std::size_t index, std::exception_ptr error) {
  std::string what = "unknown error";
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  murmel::log::Logger::get("LazySliverView").warning("item " + std::to_string(index) + " could not be built", what);
}

void LazySliverView::rebuildItem(std::size_t index) {
  if (auto it = built_.find(index); it != built_.end()) freeItem(it, false);
  scheduleLayout();
}

void LazySliverView::addLeadingSliver(Gtk::Widget& sliver) {
  leading_.pack_start(sliver, Gtk::PACK_SHRINK);
  scheduleLayout();
}

void LazySliverView::prependLeadingSliver(Gtk::Widget& sliver) {
  leading_.pack_start(sliver, Gtk::PACK_SHRINK);
  leading_.reorder_child(sliver, 0);
  scheduleLayout();
}

void LazySliverView::addTrailingSliver(Gtk::Widget& sliver, bool fillRemaining) {
  // The wrapper takes the filled height, so the sliver's own size stays measurable.
  auto* wrapper = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  wrapper->pack_start(sliver, Gtk::PACK_EXPAND_WIDGET);
  wrapper->show();
  trailing_.pack_start(*wrapper, Gtk::PACK_SHRINK);
  trailingSlivers_.push_back({wrapper, &sliver, fillRemaining});
  scheduleLayout();
}

void LazySliverView::setTrailingFill(Gtk::Widget& sliver, bool fillRemaining) {
  for (Sliver& s : trailingSlivers_) {
    if (s.widget == &sliver) s.fill = fillRemaining;
  }
  scheduleLayout();
}

std::optional<std::size_t> LazySliverView::firstLaidOutIndex() const {
  if (built_.empty()) return std::nullopt;
  return built_.begin()->first;
}

std::optional<std::size_t> LazySliverView::lastLaidOutIndex() const {
  if (built_.empty()) return std::nullopt;
  return built_.rbegin()->first;
}

IndexRange LazySliverView::visibleRange() const {
  return layout_.visibleRange(get_vadjustment()->get_value(), viewportHeight());
}

Gtk::Widget* LazySliverView::itemWidget(std::size_t index) const {
  auto it = built_.find(index);
  return it == built_.end() ? nullptr : it->second.widget.get();
}

void LazySliverView::scrollToIndex(std::size_t index, double alignment) {
  if (index >= layout_.count()) return;
  pendingIndex_ = {index, std::clamp(alignment, 0.0, 1.0)};
  pendingAnchor_.reset();
  layoutNow();
}

void LazySliverView::jumpTo(double offset) {
  pendingAnchor_.reset();
  pendingIndex_.reset();
  get_vadjustment()->set_value(std::clamp(offset, 0.0, layout_.maxScrollOffset(viewportHeight())));
}

double LazySliverView::offset() const {
  return get_vadjustment()->get_value();
}

ScrollMetrics LazySliverView::metrics() const {
  const double viewport = viewportHeight();
  const double pixels = get_vadjustment()->get_value();
  const double maxExtent = layout_.maxScrollOffset(viewport);
  return {pixels, maxExtent, viewport, std::max(0.0, maxExtent - pixels)};
}

void LazySliverView::relayout() {
  if (inLayout_) return;
  const int width = contentWidth();
  if (width <= 1) return;
  inLayout_ = true;
  // Whatever leaves this pass (an exception included), the next one must run: a flag left set would
  // freeze the list for good.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inLayout_};
  idle_.disconnect();

  if (width != lastWidth_) {
    lastWidth_ = width;
    leading_.set_size_request(width, -1);
    trailing_.set_size_request(width, -1);
    for (auto& [index, item] : built_) item.frame->set_size_request(width, -1);
    for (Built& item : pool_) item.frame->set_size_request(width, -1);
  }
  layout_.setLeadingExtent(measure(leading_, width));

  const auto adjustment = get_vadjustment();
  const double viewport = viewportHeight();
  double value = adjustment->get_value();
  std::optional<ScrollAnchor> anchor = pendingAnchor_ ? pendingAnchor_ : layout_.anchorAt(value);

  // Building items changes measured heights, which moves the anchor, which can change the range:
  // a few passes settle it (usually one).
  for (int pass = 0; pass < 4; ++pass) {
    if (pendingIndex_) {
      const auto [index, alignment] = *pendingIndex_;
      anchor = ScrollAnchor{index, -alignment * (viewport - layout_.heightOf(index))};
    }
    if (anchor) value = layout_.offsetFor(*anchor);
    value = std::clamp(value, 0.0, std::max(0.0, layout_.offsetOf(layout_.count()) +
                                                     layout_.trailingExtent() - viewport));
    const IndexRange range = layout_.builtRange(value, viewport);
    for (auto it = built_.begin(); it != built_.end();) {
      if (range.contains(it->first)) {
        ++it;
      } else {
        freeItem(it++);
      }
    }
    bool measuredNew = false;
    for (std::size_t i = range.first; i < range.last; ++i) {
      auto it = built_.find(i);
      if (it == built_.end()) {
        it = built_.emplace(i, buildItem(i, width)).first;
        measuredNew = true;
      }
      const double before = layout_.heightOf(i);
      layout_.setHeight(i, measure(*it->second.frame, width));
      if (layout_.heightOf(i) != before) measuredNew = true;
    }

    // Trailing slivers; the filling ones take what the viewport has left below the items.
    double trailingHeight = 0;
    for (const Sliver& s : trailingSlivers_) {
      if (!s.fill) trailingHeight += measure(*s.widget, width);
    }
    for (const Sliver& s : trailingSlivers_) {
      const double natural = measure(*s.widget, width);
      int wanted = -1;
      if (s.fill) {
        const double rest = viewport - layout_.offsetOf(layout_.count()) - trailingHeight;
        if (rest > natural) wanted = static_cast<int>(std::floor(rest));
        trailingHeight += wanted > 0 ? wanted : natural;
      }
      int currentWidth = 0;
      int currentHeight = 0;
      s.wrapper->get_size_request(currentWidth, currentHeight);
      if (currentHeight != wanted) s.wrapper->set_size_request(-1, wanted);
    }
    layout_.setTrailingExtent(trailingHeight);
    if (!measuredNew && pass > 0) break;
    if (!measuredNew && !anchor) break;
  }
  if (anchor) value = layout_.offsetFor(*anchor);
  value = std::clamp(value, 0.0, layout_.maxScrollOffset(viewport));
  pendingAnchor_.reset();
  pendingIndex_.reset();

  const int total = static_cast<int>(std::ceil(layout_.totalExtent()));
  if (total != canvasHeight_) {
    canvasHeight_ = total;
    canvas_.set_size(width, total);
  }
  for (auto& [index, item] : built_) {
    const double y = layout_.offsetOf(index);
    if (y != item.y) {
      item.y = y;
      canvas_.move(*item.frame, 0, static_cast<int>(std::lround(y)));
    }
  }
  const double trailingY = layout_.offsetOf(layout_.count());
  // Moving a child makes GTK allocate the whole list anew. Every item measured on the way down moves
  // the end of the list, so the slivers after the items follow only once they are, or were, within
  // reach of the viewport; out there nobody sees where they stand.
  const double reach = value + viewport + SliverLayout::kCacheExtent;
  if (trailingY != trailingY_ && (trailingY_ < 0 || trailingY < reach || trailingY_ < reach)) {
    trailingY_ = trailingY;
    canvas_.move(trailing_, 0, static_cast<int>(std::lround(trailingY)));
  }
  if (std::abs(adjustment->get_value() - value) >= 0.5) adjustment->set_value(value);

  const double top = adjustment->get_value();
  for (auto& [index, item] : built_) {
    if (item.key.empty()) continue;
    const double y = layout_.offsetOf(index);
    const double visible = std::min(y + layout_.heightOf(index), top + viewport) - std::max(y, top);
    visibility_.report(item.key, std::max(0.0, visible));
  }
  inLayout_ = false;
  scrolled_.emit(metrics());
}

}  // namespace ulo
