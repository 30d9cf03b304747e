#include "ulo/widgets/long_press.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <memory>

namespace ulo {

LongPress::LongPress(Gtk::Widget& widget, Handler onLongPress)
    : widget_(widget), onLongPress_(std::move(onLongPress)) {
  widget_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  // Before the widget's own handlers, which ask endedHeld() about the release they see.
  widget_.signal_button_press_event().connect(sigc::mem_fun(*this, &LongPress::pressed), false);
  widget_.signal_button_release_event().connect(sigc::mem_fun(*this, &LongPress::released), false);
  widget_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &LongPress::moved), false);
  widget_.signal_unmap().connect(sigc::mem_fun(*this, &LongPress::cancel));
}

LongPress::~LongPress() {
  timer_.disconnect();
  forgetDevice();
}

LongPress& LongPress::attach(Gtk::Widget& widget, Handler onLongPress) {
  auto* held = new LongPress(widget, std::move(onLongPress));
  static const GQuark key = g_quark_from_static_string("ulo-long-press");
  g_object_set_qdata_full(G_OBJECT(widget.gobj()), key, held, [](gpointer p) { delete static_cast<LongPress*>(p); });
  return *held;
}

std::chrono::milliseconds LongPress::duration(Gtk::Widget& widget) {
  gint ms = 500;
  g_object_get(gtk_widget_get_settings(widget.gobj()), "gtk-long-press-time", &ms, nullptr);
  return std::chrono::milliseconds(ms);
}

bool LongPress::lastedFor(std::uint32_t press, std::uint32_t release, std::chrono::milliseconds duration) {
  if (press == GDK_CURRENT_TIME || release == GDK_CURRENT_TIME) return false;
  const std::uint32_t lasted = release - press;  // the server's clock wraps after 49 days
  // A release stamped before its press (lasted past half the clock's range) is no long press either.
  return lasted < 0x80000000U && std::chrono::milliseconds(lasted) >= duration;
}

void LongPress::cancel() {
  // A long press that has counted stays one: its release is still no click.
  if (phase_ == Phase::down) phase_ = Phase::idle;
  timer_.disconnect();
  forgetDevice();
}

void LongPress::forgetDevice() {
  if (device_ != nullptr) g_object_unref(device_);
  device_ = nullptr;
}

bool LongPress::pressed(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  timer_.disconnect();
  forgetDevice();
  endedHeld_ = false;
  phase_ = Phase::down;
  pressTime_ = event->time;
  rootX_ = event->x_root;
  rootY_ = event->y_root;
  // The widget's own coordinates, whichever of its windows (or its children's) the press came to.
  x_ = event->x_root;
  y_ = event->y_root;
  if (Glib::RefPtr<Gdk::Window> window = widget_.get_window()) {
    int ox = 0, oy = 0;
    window->get_origin(ox, oy);
    x_ -= ox;
    y_ -= oy;
    if (!widget_.get_has_window()) {
      x_ -= widget_.get_allocation().get_x();
      y_ -= widget_.get_allocation().get_y();
    }
  }
  if (GdkDevice* device = gdk_event_get_device(reinterpret_cast<GdkEvent*>(event))) {
    device_ = GDK_DEVICE(g_object_ref(device));
  }
  timer_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &LongPress::timeUp),
                                          static_cast<unsigned>(duration(widget_).count()));
  return false;
}

bool LongPress::timeUp() {
  timer_.disconnect();
  // Up at the server: the release is on its way, and its time decides.
  if (phase_ == Phase::down && buttonStillDown()) {
    phase_ = Phase::held;
    forgetDevice();
    fire();  // last: it may take this helper away
  }
  return false;
}

bool LongPress::buttonStillDown() const {
  Glib::RefPtr<const Gdk::Window> window = widget_.get_window();
  // Without a pointer to ask about, the time that passed here is all there is to go by.
  if (device_ == nullptr || !window || gdk_device_get_source(device_) == GDK_SOURCE_KEYBOARD) return true;
  GdkModifierType state{};
  gdk_device_get_state(device_, const_cast<GdkWindow*>(window->gobj()), nullptr, &state);
  return (state & GDK_BUTTON1_MASK) != 0;
}

void LongPress::fire() {
  // The handler may take the widget, and this helper with it, away: nothing of it is touched after.
  const Handler handler = onLongPress_;
  if (handler) handler(x_, y_);
}

bool LongPress::released(GdkEventButton* event) {
  if (event->button != 1) return false;
  const Phase phase = phase_;
  timer_.disconnect();
  forgetDevice();
  phase_ = Phase::idle;
  const bool heldNow = phase == Phase::down && lastedFor(pressTime_, event->time, duration(widget_));
  endedHeld_ = phase == Phase::held || heldNow;
  if (heldNow) fire();  // last: it may take this helper away
  return false;
}

bool LongPress::moved(GdkEventMotion* event) {
  if (phase_ == Phase::down &&
      gtk_drag_check_threshold(widget_.gobj(), static_cast<int>(rootX_), static_cast<int>(rootY_),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root))) {
    cancel();
  }
  return false;
}

}  // namespace ulo
