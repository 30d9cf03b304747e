/*
 * Strokes a three-quarter arc and turns it by the frame clock while the widget is mapped. Mapping
 * installs a tick callback that converts elapsed frame time into a fraction of a turn and queues a
 * redraw, which uses that fraction as the start angle. Unmapping removes the callback, so a hidden
 * ring asks for no frames.
 */
#include "murmel/splash/progress_ring.h"

#include <gdkmm/frameclock.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

namespace murmel {
namespace {

constexpr double kTurnMicroseconds = 1'400'000;  // one turn of the arc
constexpr double kSweep = 1.5 * M_PI;            // three quarters of the circle

}  // namespace

ProgressRing::ProgressRing() {
  set_name("progress-ring");
  set_size_request(kSize, kSize);
}

void ProgressRing::on_map() {
  Gtk::DrawingArea::on_map();
  start_ = -1;
  tick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const gint64 now = clock->get_frame_time();
    if (start_ < 0) start_ = now;
    // After 1,750,000 µs the quotient is 1.25 and fmod leaves 0.25, a quarter turn.
    turn_ = std::fmod(static_cast<double>(now - start_) / kTurnMicroseconds, 1.0);
    queue_draw();
    return true;
  });
}

void ProgressRing::on_unmap() {
  if (tick_ != 0) remove_tick_callback(tick_);
  tick_ = 0;
  Gtk::DrawingArea::on_unmap();
}

bool ProgressRing::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  // A stroke straddles its path, so half its width must fit inside the box: 36 px gives radius 16
  // and an outer edge at 18.
  const double radius = (std::min(w, h) - kStrokeWidth) / 2;
  if (radius <= 0) return false;
  const Gdk::RGBA colour = get_style_context()->get_color(get_style_context()->get_state());
  cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
  cr->set_line_width(kStrokeWidth);
  cr->set_line_cap(Cairo::LINE_CAP_BUTT);
  const double from = turn_ * 2 * M_PI;
  cr->arc(w / 2, h / 2, radius, from, from + kSweep);
  cr->stroke();
  return false;
}

}  // namespace murmel
