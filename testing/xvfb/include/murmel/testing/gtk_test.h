#pragma once
// Pieces every display test needs: toolkit start-up without animations (a screenshot must not catch a
// transition half-way), widget look-ups, synthetic input delivered as the window system would (no X input
// focus needed), the pointer clicking and dragging as a person's (through the X server, onto a shown
// window), and waiting for the paint before a screenshot. Header-only; link gtkmm, GoogleTest,
// murmel_testing and murmel_testing_xvfb.

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "murmel/testing/main_loop.h"
#include "murmel/testing/pointer.h"
#include "murmel/testing/xvfb.h"

namespace murmel::testing::gtk {

inline void initToolkit() {
  Gtk::Main::init_gtkmm_internals();
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

// The first widget below `root` (itself included) for which `match` holds.
template <typename W, typename F>
W* find(Gtk::Widget& root, F match) {
  if (auto* typed = dynamic_cast<W*>(&root); typed != nullptr && match(*typed)) return typed;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (W* found = find<W>(*child, match)) return found;
    }
  }
  return nullptr;
}

// Widgets of type W that are on screen below `root` (itself included), in tree order.
template <typename W>
std::vector<W*> shown(Gtk::Widget& root) {
  std::vector<W*> out;
  std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& w) {
    if (!w.get_mapped()) return;
    if (auto* typed = dynamic_cast<W*>(&w)) out.push_back(typed);
    if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
      for (Gtk::Widget* child : container->get_children()) visit(*child);
    }
  };
  visit(root);
  return out;
}

// The first mapped widget of type W for which `match` holds in any of the program's windows, popovers and
// popup windows included (a menu opens in a window or popover of its own).
template <typename W, typename F>
W* findAnywhere(F match) {
  std::function<W*(GtkWidget*)> walk = [&](GtkWidget* widget) -> W* {
    if (auto* typed = dynamic_cast<W*>(Glib::wrap(widget)); typed != nullptr && typed->get_mapped() && match(*typed)) {
      return typed;
    }
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    std::vector<GtkWidget*> children;
    gtk_container_forall(GTK_CONTAINER(widget), +[](GtkWidget* child, gpointer data) {
      static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
    }, &children);
    for (GtkWidget* child : children) {
      if (W* found = walk(child)) return found;
    }
    return nullptr;
  };
  GList* toplevels = gtk_window_list_toplevels();
  W* found = nullptr;
  for (GList* l = toplevels; l != nullptr && found == nullptr; l = l->next) found = walk(GTK_WIDGET(l->data));
  g_list_free(toplevels);
  return found;
}

inline Gtk::Label* findLabel(Gtk::Widget& root, const std::string& text) {
  return find<Gtk::Label>(root, [&](Gtk::Label& l) { return l.get_text() == text && l.is_visible(); });
}
// A button by its label, or by the text of a label inside it (buttons with an icon and a text).
inline Gtk::Button* findButton(Gtk::Widget& root, const std::string& label) {
  return find<Gtk::Button>(root, [&](Gtk::Button& b) {
    return b.is_visible() && (b.get_label() == label || (b.get_label().empty() && findLabel(b, label) != nullptr));
  });
}

// Input as the window system delivers it to the focused window, without needing X input focus.
// `modifiers`: the keys held with it (GDK_CONTROL_MASK ...).
inline void pressKey(Gtk::Widget& inWindow, guint keyval, guint modifiers = 0) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(inWindow.get_toplevel()->get_window()->gobj()));
  event->key.keyval = keyval;
  event->key.state = modifiers;
  // Key bindings (Space or Enter on a button) are looked up by the key's code, not its symbol.
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// A press (or a release) of the first button at (x, y) of `window`.
inline void buttonEvent(GdkWindow* window, GdkEventType type, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.button = 1;
  event->button.x = x;
  event->button.y = y;
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// The same at (x, y) of the widget's window.
inline void buttonEvent(Gtk::Widget& widget, GdkEventType type, double x, double y) {
  buttonEvent(widget.get_window()->gobj(), type, x, y);
}

inline void clickAt(Gtk::Widget& widget, double x, double y) { buttonEvent(widget, GDK_BUTTON_PRESS, x, y); }
inline void releaseAt(Gtk::Widget& widget, double x, double y) { buttonEvent(widget, GDK_BUTTON_RELEASE, x, y); }

// A press and release in the middle of `widget`, as a tap.
inline void tap(Gtk::Widget& widget) {
  const Gtk::Allocation a = widget.get_allocation();
  int x = a.get_width() / 2, y = a.get_height() / 2;
  // Coordinates are those of the widget's window, which may belong to a parent.
  if (!widget.get_has_window()) x += a.get_x(), y += a.get_y();
  clickAt(widget, x, y);
  releaseAt(widget, x, y);
}

// Waits until the window has painted what changed, so that a screenshot shows it.
inline void waitForPaint(Gtk::Widget& widget) {
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.get_toplevel()->gobj()));
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  widget.get_toplevel()->queue_draw();
  EXPECT_TRUE(::murmel::testing::runUntil([&] { return painted; }));
  g_signal_handler_disconnect(clock, handler);
  gdk_display_sync(gdk_display_get_default());
}

namespace detail {

struct ButtonsSeen {
  int presses = 0;
  int releases = 0;
};

// Every event goes to the toolkit as usual; the pointer's buttons are counted once it has handled them.
inline void countButtons(GdkEvent* event, gpointer data) {
  gtk_main_do_event(event);
  auto* seen = static_cast<ButtonsSeen*>(data);
  if (event->type == GDK_BUTTON_PRESS) ++seen->presses;
  if (event->type == GDK_BUTTON_RELEASE) ++seen->releases;
}

// Counts the buttons the toolkit handles while it lives.
class ButtonWatch {
 public:
  ButtonWatch() { gdk_event_handler_set(countButtons, &seen_, nullptr); }
  // Back to the toolkit's own handler, as gtk_init sets it.
  ~ButtonWatch() {
    gdk_event_handler_set(+[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
  }
  ButtonWatch(const ButtonWatch&) = delete;
  ButtonWatch& operator=(const ButtonWatch&) = delete;
  [[nodiscard]] const ButtonsSeen& seen() const { return seen_; }

 private:
  ButtonsSeen seen_;
};

// Notes a widget's destruction (a page that rebuilds its rows while a test waits on one), holding its
// object meanwhile so that it can still be asked whether it went.
class DestroyWatch {
 public:
  explicit DestroyWatch(Gtk::Widget& widget) : widget_(GTK_WIDGET(g_object_ref(widget.gobj()))) {
    handler_ = g_signal_connect_swapped(widget_, "destroy", G_CALLBACK(+[](bool* gone) { *gone = true; }), &gone_);
  }
  ~DestroyWatch() {
    // A destroyed widget has already dropped its handlers.
    if (g_signal_handler_is_connected(widget_, handler_)) g_signal_handler_disconnect(widget_, handler_);
    g_object_unref(widget_);
  }
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;
  [[nodiscard]] bool gone() const { return gone_; }

 private:
  GtkWidget* widget_;
  gulong handler_ = 0;
  bool gone_ = false;
};

// Whether a stack or revealer around `widget` is still moving it (a page sliding in, a row opening).
inline bool inTransition(Gtk::Widget& widget) {
  for (Gtk::Widget* up = widget.get_parent(); up != nullptr; up = up->get_parent()) {
    if (auto* stack = dynamic_cast<Gtk::Stack*>(up); stack && stack->get_transition_running()) return true;
    if (auto* revealer = dynamic_cast<Gtk::Revealer*>(up);
        revealer && revealer->get_child_revealed() != revealer->get_reveal_child()) {
      return true;
    }
  }
  return false;
}

// Where (x, y) of `widget` lies in its toplevel, when it lies inside it.
inline std::optional<std::pair<int, int>> pointInToplevel(Gtk::Widget& widget, int x, int y) {
  Gtk::Widget* top = widget.get_toplevel();
  int tx = 0, ty = 0;
  if (!widget.translate_coordinates(*top, x, y, tx, ty)) return std::nullopt;
  // A point outside its window (a page cut by the window's size) would be clicked on whatever lies there.
  if (tx < 0 || ty < 0 || tx >= top->get_allocated_width() || ty >= top->get_allocated_height()) return std::nullopt;
  return std::pair{tx, ty};
}

// Where (x, y) of `widget` lies on the screen, once the widget is shown, laid out, its window on top and
// its place settled (no transition moves it, and it stays put from one painted frame to the next, as a
// person waits for a page to stop sliding before clicking on it); none when it never is, or when it is
// destroyed or taken off its window meanwhile (a destroyed one's wrapper may be gone: it is not touched
// again then).
// `point` gives the point in the widget's own coordinates, asked again at each frame (the middle of a
// widget moves with its size).
inline std::optional<std::pair<int, int>> screenPoint(Gtk::Widget& widget,
                                                      const std::function<std::pair<int, int>()>& point) {
  const DestroyWatch watch(widget);
  const auto lost = [&] {
    if (watch.gone()) {
      ADD_FAILURE() << "the widget to click was destroyed before it could be";
      return true;
    }
    // A row a page replaced but that something still holds: alive, and on no window any more.
    if (!widget.get_toplevel()->get_is_toplevel()) {
      ADD_FAILURE() << "the widget to click was taken off its window before it could be";
      return true;
    }
    return false;
  };
  bool gone = false;
  const bool shown = ::murmel::testing::runUntil([&] {
    if ((gone = lost())) return true;
    Gtk::Widget* top = widget.get_toplevel();
    // Laid out too: a widget just shown is 1 × 1 until then.
    return widget.get_mapped() && widget.get_allocated_width() > 1 && widget.get_allocated_height() > 1 &&
           top->get_window() && top->get_window()->is_viewable() && !inTransition(widget);
  });
  if (!shown || gone) return std::nullopt;
  Gtk::Widget* top = widget.get_toplevel();
  top->get_window()->raise();
  // Plain values, not optionals, are compared: GCC 12 warns wrongly on comparing two optional pairs.
  bool inside = false;
  std::pair<int, int> at{-1, -1};
  for (int frame = 0; frame < 100; ++frame) {
    waitForPaint(*top);  // laid out where it is drawn
    if (lost()) return std::nullopt;
    const auto [x, y] = point();
    const auto now = pointInToplevel(widget, x, y);
    const bool settled = now && inside && *now == at && !inTransition(widget);
    inside = now.has_value();
    if (now) at = *now;
    if (settled) break;
  }
  if (!inside) return std::nullopt;
  int ox = 0, oy = 0;
  top->get_window()->get_origin(ox, oy);
  return std::pair{ox + at.first, oy + at.second};
}

inline std::optional<std::pair<int, int>> screenPoint(Gtk::Widget& widget, int x, int y) {
  return screenPoint(widget, [x, y] { return std::pair{x, y}; });
}

}  // namespace detail

// A click or a drag that could not be made: it ends the test, as a fatal assertion does in the test's
// own body (GoogleTest reports it with its reason).
class PointerFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

// Fails the test for `reason` and, from the test's own code, ends it: the steps after a click that never
// happened would only fail for a reason that hides this one. Inside a callback of the main loop an
// exception would cross the loop's C frames, so there the failure is only recorded.
inline void pointerFailed(const std::string& reason) {
  GTEST_MESSAGE_(reason.c_str(), ::testing::TestPartResult::kFatalFailure);
  if (g_main_depth() == 0) throw PointerFailure(reason);
}

// Clicks button `button` at `at` on the screen and waits until the toolkit has handled the release.
inline void clickAt(std::pair<int, int> at, unsigned button) {
  ButtonWatch watch;
  if (!xvfb::movePointer(at.first, at.second) || !xvfb::pointerButton(button, true) ||
      !xvfb::pointerButton(button, false)) {
    return pointerFailed("the X server did not take the click");
  }
  if (!::murmel::testing::runUntil([&] { return watch.seen().releases > 0; })) {
    pointerFailed("the click never arrived");
  }
}

}  // namespace detail

// A click of pointer button `button` at (x, y) of `widget` (its own coordinates) made by the X server, as
// a person's: the pointer moves there, is pressed and released, and the press and the release go where
// the window system sends them (to whatever lies on top there, the release to where the press went).
// Waits until the widget is on screen first, and returns once the toolkit has handled the release (what
// the click starts on a later turn of the loop may still be to come). A click that cannot be made ends
// the test (PointerFailure).
inline void pointerClick(Gtk::Widget& widget, int x, int y, unsigned button = 1) {
  const auto at = detail::screenPoint(widget, x, y);
  if (!at) return detail::pointerFailed("the point to click never showed in its window");
  detail::clickAt(*at, button);
}

// The same in the middle of `widget`, taken once it is laid out (a widget just shown is 1 × 1 until then).
inline void pointerClick(Gtk::Widget& widget, unsigned button = 1) {
  const auto at = detail::screenPoint(widget, [&widget] {
    return std::pair{widget.get_allocated_width() / 2, widget.get_allocated_height() / 2};
  });
  if (!at) return detail::pointerFailed("the point to click never showed in its window");
  detail::clickAt(*at, button);
}

// Scrolls the scrolled windows around `widget`, innermost first, until it shows whole in each (or its
// start does, when it is taller or wider than the view), as a person scrolls to a control before
// clicking it.
inline void scrollIntoView(Gtk::Widget& widget) {
  const detail::DestroyWatch watch(widget);
  waitForPaint(widget);  // laid out, so that its place is known
  ASSERT_FALSE(watch.gone()) << "the widget to scroll to was destroyed meanwhile";
  for (Gtk::Widget* up = widget.get_parent(); up != nullptr; up = up->get_parent()) {
    auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(up);
    if (scroller == nullptr) continue;
    int x = 0, y = 0;
    if (!widget.translate_coordinates(*scroller, 0, 0, x, y)) continue;
    const auto bring = [](const Glib::RefPtr<Gtk::Adjustment>& along, int at, int size) {
      const double page = along->get_page_size();
      double shift = 0;
      if (at < 0) shift = at;
      else if (at + size > page) shift = std::min<double>(at, at + size - page);
      if (shift != 0) along->set_value(along->get_value() + shift);
    };
    bring(scroller->get_vadjustment(), y, widget.get_allocated_height());
    bring(scroller->get_hadjustment(), x, widget.get_allocated_width());
    waitForPaint(widget);
    ASSERT_FALSE(watch.gone()) << "the widget to scroll to was destroyed meanwhile";
  }
}

// The left button pressed at (x0, y0) of `widget`, the pointer moved in steps to (x1, y1) and released
// there, through the X server as pointerClick does (and ending the test as it does when it cannot be made).
// `stepPause` between the moves lets the toolkit take each move as its own event, some time after the
// one before (a swipe's speed is measured from them).
inline void pointerDrag(Gtk::Widget& widget, int x0, int y0, int x1, int y1,
                        std::chrono::milliseconds stepPause = std::chrono::milliseconds(0)) {
  const auto from = detail::screenPoint(widget, x0, y0);
  if (!from) return detail::pointerFailed("the point to drag from never showed in its window");
  const int dx = x1 - x0, dy = y1 - y0;
  detail::ButtonWatch watch;
  if (!xvfb::movePointer(from->first, from->second) || !xvfb::pointerButton(1, true) ||
      !::murmel::testing::runUntil([&] { return watch.seen().presses > 0; })) {
    return detail::pointerFailed("the X server did not take the press");
  }
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    if (!xvfb::movePointer(from->first + dx * i / kSteps, from->second + dy * i / kSteps)) {
      return detail::pointerFailed("the X server did not move the pointer");
    }
    if (stepPause.count() > 0) {
      bool paused = false;
      Glib::signal_timeout().connect_once([&paused] { paused = true; }, static_cast<unsigned>(stepPause.count()));
      (void)::murmel::testing::runUntil([&] { return paused; });
    }
  }
  if (!xvfb::pointerButton(1, false)) return detail::pointerFailed("the X server did not take the release");
  if (!::murmel::testing::runUntil([&] { return watch.seen().releases > 0; })) {
    detail::pointerFailed("the drag never ended");
  }
}

// Where `label` draws its text (the extents of its lines as laid out now), in `ancestor`'s coordinates;
// none when the two are not on one window yet.
inline std::optional<Gdk::Rectangle> textExtentsIn(Gtk::Label& label, Gtk::Widget& ancestor) {
  int x = 0, y = 0;
  label.get_layout_offsets(x, y);  // in the coordinates of the label's window, as its allocation
  Pango::Rectangle ink, logical;
  label.get_layout()->get_pixel_extents(ink, logical);
  const Gtk::Allocation allocation = label.get_allocation();
  int ax = 0, ay = 0;
  if (!label.translate_coordinates(ancestor, x - allocation.get_x() + logical.get_x(),
                                   y - allocation.get_y() + logical.get_y(), ax, ay)) {
    return std::nullopt;
  }
  return Gdk::Rectangle(ax, ay, logical.get_width(), logical.get_height());
}

// Draws `window` (only it, not the screen) into test-artifacts/<file> and returns the picture.
inline Cairo::RefPtr<Cairo::ImageSurface> drawToPng(Gtk::Widget& window, const std::string& file) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, window.get_allocated_width(),
                                             window.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr->cobj());
  surface->flush();
  const char* dir = std::getenv("MURMEL_BINARY_DIR");
  const std::filesystem::path artifacts = std::filesystem::path(dir ? dir : ".") / "test-artifacts";
  std::filesystem::create_directories(artifacts);
  // Written beside it and moved into place whole: a test program and a subset of it may draw the same
  // file at once.
  const std::filesystem::path part = artifacts / (file + "." + std::to_string(getpid()) + ".part");
  surface->write_to_png(part.string());
  std::error_code error;
  std::filesystem::rename(part, artifacts / file, error);
  return surface;
}

inline void screenshot(Gtk::Widget& widget, const std::string& name) {
  waitForPaint(widget);
  EXPECT_TRUE(::murmel::testing::xvfb::screenshot(name)) << name;
}

}  // namespace murmel::testing::gtk
