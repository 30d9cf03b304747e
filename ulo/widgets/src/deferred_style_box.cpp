#include "ulo/widgets/deferred_style_box.h"

#include "ulo/theme/theme_css.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>

#include "murmel/async/clock.h"

namespace ulo {
namespace {

sigc::signal<void()>& sheetChanges() {
  static sigc::signal<void()> signal;
  return signal;
}

// Every box, for the pass that puts away what lies out of view once the list is still.
std::vector<DeferredStyleBox*>& boxes() {
  static std::vector<DeferredStyleBox*> all;
  return all;
}

// A scroll is taken as settled when the view has not moved for this long: boxes are not hidden and
// shown again while the reader drags past them.
constexpr gint64 kScrollSettleUs = 250'000;

// Now on the default clock, which a test may drive by hand.
gint64 nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(murmel::async::defaultClock().now().time_since_epoch())
      .count();
}

// When a watched view last moved, and the timer that runs a pass once it has settled (on `clock`).
struct Settling {
  gint64 lastMove = G_MININT64 / 2;
  murmel::async::Timer timer;
  const murmel::async::Clock* clock = nullptr;
  sigc::connection idle;
  [[nodiscard]] bool waiting() const {
    return idle.connected() || (timer.pending() && clock == &murmel::async::defaultClock());
  }
};

Settling& settling() {
  static Settling state;
  return state;
}

// When `scroller`'s view last moved, kept on it.
gint64& lastMoveOf(Gtk::ScrolledWindow& scroller) {
  constexpr const char* key = "ulo-deferred-style-last-move";
  auto* at = static_cast<gint64*>(g_object_get_data(G_OBJECT(scroller.gobj()), key));
  if (at == nullptr) {
    at = g_new(gint64, 1);
    *at = G_MININT64 / 2;
    g_object_set_data_full(G_OBJECT(scroller.gobj()), key, at, g_free);
  }
  return *at;
}

// Set on a scrolled window that builds only what is near its view.
constexpr const char* kNearOnlyKey = "ulo-deferred-style-near-only";

// The frame clock whose next painted frame runs a pass, and the handler that does.
struct AfterPaint {
  GdkFrameClock* clock = nullptr;
  gulong handler = 0;
};

AfterPaint& afterPaint() {
  static AfterPaint pending;
  return pending;
}

void cancelPasses() {
  settling().timer.cancel();
  settling().idle.disconnect();
  auto& pending = afterPaint();
  // The clock is gone with its window when the weak pointer is cleared.
  if (pending.clock != nullptr) {
    g_signal_handler_disconnect(pending.clock, pending.handler);
    g_object_remove_weak_pointer(G_OBJECT(pending.clock), reinterpret_cast<gpointer*>(&pending.clock));
  }
  pending = {};
}

}  // namespace

DeferredStyleBox::DeferredStyleBox() {
  setSheetChangingHook(&DeferredStyleBox::sheetChanging);
  // Connected through the box, so the slot goes with it.
  sheetChanges().connect(sigc::mem_fun(*this, &DeferredStyleBox::deferIfOutOfView));
  boxes().push_back(this);
}

DeferredStyleBox::~DeferredStyleBox() {
  for (auto& watch : watches_) watch.disconnect();
  for (auto& watch : scrollWatches_) watch.disconnect();
  auto& all = boxes();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (all.empty()) cancelPasses();
}

void DeferredStyleBox::sheetChanging() { sheetChanges().emit(); }

void DeferredStyleBox::runPass() {
  cancelPasses();
  // A copy: hiding a box can run code that adds or removes boxes.
  const std::vector<DeferredStyleBox*> all = boxes();
  for (DeferredStyleBox* box : all) {
    if (std::find(boxes().begin(), boxes().end(), box) != boxes().end() && !box->inNearOnlyView()) {
      box->deferIfOutOfView();
    }
  }
}

void DeferredStyleBox::buildsOnlyNearView(Gtk::ScrolledWindow& scroller) {
  g_object_set_data(G_OBJECT(scroller.gobj()), kNearOnlyKey, GINT_TO_POINTER(1));
}

Gtk::ScrolledWindow* DeferredStyleBox::scroller() {
  return dynamic_cast<Gtk::ScrolledWindow*>(get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
}

bool DeferredStyleBox::inNearOnlyView() {
  Gtk::ScrolledWindow* view = scroller();
  return view != nullptr && g_object_get_data(G_OBJECT(view->gobj()), kNearOnlyKey) != nullptr;
}

void DeferredStyleBox::passAfterFrame() {
  // The window's clock: the box itself may not be realized yet.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(gtk_widget_get_toplevel(GTK_WIDGET(gobj())));
  auto& pending = afterPaint();
  if (clock == nullptr || pending.clock == clock) return;
  if (pending.clock != nullptr) {
    // Lists in two windows laid out at once: the other window's frame runs the pass for both.
    return;
  }
  // Right after the frame that shows the list is painted: the reader has it, and the boxes out of view
  // are put away before the next frame is wanted.
  pending.clock = clock;
  g_object_add_weak_pointer(G_OBJECT(clock), reinterpret_cast<gpointer*>(&pending.clock));
  pending.handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer) { runPass(); }),
                                     nullptr);
}

void DeferredStyleBox::viewMoved(Gtk::ScrolledWindow& scroller) {
  auto& state = settling();
  state.lastMove = lastMoveOf(scroller) = nowUs();
  // One timer for every box watching: a scroll event reaches each of them.
  if (!state.waiting()) passWhenSettled(kScrollSettleUs);
}

void DeferredStyleBox::passWhenSettled(gint64 afterUs) {
  auto& state = settling();
  state.clock = &murmel::async::defaultClock();
  state.timer = murmel::async::defaultClock().schedule(std::chrono::microseconds(afterUs), [] {
    // At low priority, behind the frames and input that are waiting.
    settling().idle = Glib::signal_idle().connect(
        [] {
          const gint64 still = nowUs() - settling().lastMove;
          if (still < kScrollSettleUs) {
            passWhenSettled(kScrollSettleUs - still);
          } else if (afterPaint().clock == nullptr) {
            runPass();
          }
          return false;
        },
        Glib::PRIORITY_LOW);
  });
}

void DeferredStyleBox::deferIfOutOfView() {
  Gtk::Widget* content = get_child();
  if (held_ || content == nullptr || !content->get_visible() || !get_mapped()) return;
  Gtk::ScrolledWindow* scroller = this->scroller();
  if (scroller == nullptr || withinView(*scroller)) return;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    const Gtk::Widget* focus = window->get_focus();
    if (focus != nullptr && (focus == this || focus->is_ancestor(*this))) return;
  }
  // The sizes as the list has them now (from the toolkit's cache, in the sheet still in place), less the
  // margins that the toolkit adds again to what the size functions return.
  Held held{};
  held.mode = get_request_mode();
  held.width = get_allocated_width();
  const int marginsX = get_margin_start() + get_margin_end(), marginsY = get_margin_top() + get_margin_bottom();
  get_preferred_width(held.minWidth, held.naturalWidth);
  if (held.mode == Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH) {
    get_preferred_height_for_width(held.width + marginsX, held.minHeight, held.naturalHeight);
  } else {
    get_preferred_height(held.minHeight, held.naturalHeight);
  }
  held.minWidth -= marginsX;
  held.naturalWidth -= marginsX;
  held.minHeight -= marginsY;
  held.naturalHeight -= marginsY;
  held_ = held;
  content->hide();
  for (const auto& adjustment : {scroller->get_vadjustment(), scroller->get_hadjustment()}) {
    if (!adjustment) continue;
    watches_.push_back(adjustment->signal_value_changed().connect(sigc::mem_fun(*this, &DeferredStyleBox::checkView)));
    watches_.push_back(adjustment->signal_changed().connect(sigc::mem_fun(*this, &DeferredStyleBox::checkView)));
  }
}

bool DeferredStyleBox::withinView(Gtk::ScrolledWindow& scroller) {
  int x = 0, y = 0;
  // Not placed yet: taken as in view.
  if (!translate_coordinates(scroller, 0, 0, x, y)) return true;
  const int viewWidth = scroller.get_allocated_width(), viewHeight = scroller.get_allocated_height();
  // No margin around the view: a box is restyled in the frame that first draws it, at the cost it has
  // at a margin's edge, and a switch of theme restyles only what the reader sees.
  return x + get_allocated_width() > 0 && x < viewWidth && y + get_allocated_height() > 0 && y < viewHeight;
}

void DeferredStyleBox::checkView() {
  if (!held_) return;
  Gtk::ScrolledWindow* scroller = this->scroller();
  if (scroller == nullptr || withinView(*scroller)) showContent();
}

void DeferredStyleBox::showContent() {
  if (!held_) return;
  forget();
  if (Gtk::Widget* content = get_child()) content->show();
  // The held size leaves the toolkit's cache even where the content was shown by other means.
  queue_resize();
}

void DeferredStyleBox::forget() {
  held_.reset();
  for (auto& watch : watches_) watch.disconnect();
  watches_.clear();
  if (styleOwed_) {
    styleOwed_ = false;
    // Out of a restyle the toolkit takes everything as changed: the box is measured and drawn anew.
    Gtk::EventBox::on_style_updated();
  }
}

Gtk::SizeRequestMode DeferredStyleBox::get_request_mode_vfunc() const {
  return held_ ? held_->mode : Gtk::EventBox::get_request_mode_vfunc();
}

void DeferredStyleBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_width_vfunc(minimum, natural);
  minimum = held_->minWidth;
  natural = held_->naturalWidth;
}

void DeferredStyleBox::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_width_for_height_vfunc(height, minimum, natural);
  minimum = held_->minWidth;
  natural = held_->naturalWidth;
}

void DeferredStyleBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_height_vfunc(minimum, natural);
  minimum = held_->minHeight;
  natural = held_->naturalHeight;
}

void DeferredStyleBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  if (!held_) return Gtk::EventBox::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum = held_->minHeight;
  natural = held_->naturalHeight;
}

void DeferredStyleBox::on_size_allocate(Gtk::Allocation& allocation) {
  const bool resized = held_ && allocation.get_width() != held_->width;
  Gtk::EventBox::on_size_allocate(allocation);
  // The heights held are for the old width only.
  if (resized) {
    showContent();
  } else {
    checkView();
  }
}

void DeferredStyleBox::on_style_updated() {
  // The toolkit's own handling compares the new style with the old value by value to learn whether the
  // box needs measuring or drawing again: a change of theme paid that for every box out of view. A box
  // held keeps its size and is not drawn, so that waits until the content comes back.
  if (held_) {
    styleOwed_ = true;
    return;
  }
  Gtk::EventBox::on_style_updated();
}

void DeferredStyleBox::on_map() {
  Gtk::EventBox::on_map();
  // A list that builds only what is near its view has few boxes out of it: they are put away when the
  // sheet changes. Put away and shown again as the reader scrolls, they would lay the list out anew.
  Gtk::ScrolledWindow* scroller = this->scroller();
  if (scroller == nullptr || inNearOnlyView()) return;
  for (const auto& adjustment : {scroller->get_vadjustment(), scroller->get_hadjustment()}) {
    if (!adjustment) continue;
    scrollWatches_.push_back(adjustment->signal_value_changed().connect([scroller] { viewMoved(*scroller); }));
  }
  // A box that has just come on screen (a list opened or grown) is put away after the frame that shows
  // it; while the view moves, once it has settled. Not on every new size, which a window being resized
  // brings every frame.
  if (nowUs() - lastMoveOf(*scroller) < kScrollSettleUs) {
    viewMoved(*scroller);
  } else {
    passAfterFrame();
  }
}

void DeferredStyleBox::on_unmap() {
  for (auto& watch : scrollWatches_) watch.disconnect();
  scrollWatches_.clear();
  Gtk::EventBox::on_unmap();
}

void DeferredStyleBox::on_set_focus_child(Gtk::Widget* child) {
  // The focus put straight on a widget inside (a click, grab_focus()) as well as moved in by the keyboard.
  if (child != nullptr) showContent();
  Gtk::EventBox::on_set_focus_child(child);
}

bool DeferredStyleBox::on_focus(Gtk::DirectionType direction) {
  showContent();
  return Gtk::EventBox::on_focus(direction);
}

void DeferredStyleBox::on_remove(Gtk::Widget* widget) {
  const bool held = held_ && widget == get_child();
  Gtk::EventBox::on_remove(widget);
  if (!held) return;
  // The content leaves as it came, shown; whatever comes next is measured anew.
  forget();
  widget->show();
}

}  // namespace ulo
