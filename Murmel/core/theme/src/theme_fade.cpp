/*
 * Fades out an old picture of a widget over its new look. capture draws the widget into a surface
 * and starts a tick callback; onTick lowers the opacity by frame time, and paintOver lays the
 * picture over what the given context already holds. For a visible fade, capture has to run before
 * the look changes.
 */
#include "murmel/theme/theme_fade.h"

#include <gdkmm/window.h>

#include <algorithm>

namespace murmel {

// The callback holds a bare pointer to this object, so it must not outlive it.
ThemeFade::~ThemeFade() {
  if (tick_ != 0 && widget_ != nullptr) gtk_widget_remove_tick_callback(widget_->gobj(), tick_);
}

double ThemeFade::opacityAt(std::chrono::microseconds elapsed) {
  const double t = static_cast<double>(elapsed.count()) /
                   static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(kDuration).count());
  return std::clamp(1.0 - t, 0.0, 1.0);
}

void ThemeFade::capture(Gtk::Widget& widget) {
  const int w = widget.get_allocated_width();
  const int h = widget.get_allocated_height();
  const Glib::RefPtr<Gdk::Window> window = widget.get_window();
  if (capturing_ || !widget.get_is_drawable() || !window || w <= 1 || h <= 1) return;
  // A surface like the window's keeps the copy where the window's pixels live (the X server's memory).
  Cairo::RefPtr<Cairo::Surface> picture = window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, w, h);
  capturing_ = true;
  gtk_widget_draw(widget.gobj(), Cairo::Context::create(picture)->cobj());
  capturing_ = false;
  // This must come before widget_ changes, because stop removes the callback from the widget
  // stored there.
  if (widget_ != &widget) stop();
  widget_ = &widget;
  picture_ = picture;
  opacity_ = 1;
  start_ = -1;
  if (tick_ == 0) tick_ = gtk_widget_add_tick_callback(widget.gobj(), &ThemeFade::onTick, this, nullptr);
  widget.queue_draw();
}

gboolean ThemeFade::onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer self) {
  auto* fade = static_cast<ThemeFade*>(self);
  const std::int64_t now = gdk_frame_clock_get_frame_time(clock);
  // Time counts from the first tick, so a slow first frame doesn't shorten the fade.
  if (fade->start_ < 0) fade->start_ = now;
  fade->opacity_ = opacityAt(std::chrono::microseconds(now - fade->start_));
  gtk_widget_queue_draw(widget);
  if (fade->opacity_ > 0) return G_SOURCE_CONTINUE;
  // Returning G_SOURCE_REMOVE drops the callback, so the id is cleared to keep stop and the
  // destructor from removing it again.
  fade->tick_ = 0;
  fade->picture_.clear();
  return G_SOURCE_REMOVE;
}

void ThemeFade::paintOver(const Cairo::RefPtr<Cairo::Context>& cr) const {
  if (!picture_ || opacity_ <= 0) return;
  cr->save();
  cr->set_source(picture_, 0, 0);
  cr->paint_with_alpha(opacity_);
  cr->restore();
}

void ThemeFade::stop() {
  if (tick_ != 0 && widget_ != nullptr) gtk_widget_remove_tick_callback(widget_->gobj(), tick_);
  tick_ = 0;
  picture_.clear();
  opacity_ = 0;
  start_ = -1;
  if (widget_ != nullptr) widget_->queue_draw();
}

}  // namespace murmel
