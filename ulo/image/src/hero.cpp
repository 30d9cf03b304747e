/*
 * Flies a picture from one place to another over the page, as an overlay widget that draws itself
 * anew on each frame. HeroFlight::fly either lands at once or creates the flight; the frame clock
 * then drives step, which turns elapsed time into a curved value that drawing and the progress
 * callback share. At the end land reports the landing and has the widget removed, which deletes
 * it. The free functions supply the geometry: where a widget lies in the layer, which part of a
 * picture fills a box, and the rounded outline.
 */
#include "ulo/image/hero.h"

#include <gdkmm/frameclock.h>
#include <gdkmm/general.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ulo/routes/curves.h"

namespace ulo {

HeroRect lerpRect(const HeroRect& from, const HeroRect& to, double t) {
  return {lerpDouble(from.x, to.x, t), lerpDouble(from.y, to.y, t), lerpDouble(from.width, to.width, t),
          lerpDouble(from.height, to.height, t)};
}

// The part of the picture, in its own pixels, that fills the box when centred. For a picture of
// 300 × 200 and a box of 100 × 100 the scale is 0.5, so the part is 200 × 200 starting at x 50, y
// 0. Sizes of zero or less give an empty rectangle instead of a division by zero.
HeroRect coverSource(double pictureWidth, double pictureHeight, const HeroRect& box) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || box.width <= 0 || box.height <= 0) return {};
  const double scale = std::max(box.width / pictureWidth, box.height / pictureHeight);
  const double w = box.width / scale, h = box.height / scale;
  return {(pictureWidth - w) / 2, (pictureHeight - h) / 2, w, h};
}

// The rectangle is in the layer's coordinates, which are what a flight draws in. There is none
// while either widget is unmapped, when they share no window hierarchy, or before a real size has
// been allocated.
std::optional<HeroRect> heroRectOf(Gtk::Widget& widget, Gtk::Widget& layer) {
  if (!widget.get_mapped() || !layer.get_mapped()) return std::nullopt;
  int x = 0, y = 0;
  if (!widget.translate_coordinates(layer, 0, 0, x, y)) return std::nullopt;
  const double w = widget.get_allocated_width(), h = widget.get_allocated_height();
  if (w <= 1 || h <= 1) return std::nullopt;
  return HeroRect{static_cast<double>(x), static_cast<double>(y), w, h};
}

// Each corner is cut on its own to between 0 and half the shorter side: a radius of 60 in a box of
// 200 × 80 becomes 40.
void roundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, const HeroRect& r, const BorderRadius& radius) {
  const double most = std::min(r.width, r.height) / 2;
  const auto cut = [most](double v) { return std::clamp(v, 0.0, most); };
  const double tl = cut(radius.topLeft), tr = cut(radius.topRight), br = cut(radius.bottomRight),
               bl = cut(radius.bottomLeft);
  constexpr double pi = std::numbers::pi;
  cr->begin_new_sub_path();
  cr->arc(r.x + r.width - tr, r.y + tr, tr, -pi / 2, 0);
  cr->arc(r.x + r.width - br, r.y + r.height - br, br, 0, pi / 2);
  cr->arc(r.x + bl, r.y + r.height - bl, bl, pi / 2, pi);
  cr->arc(r.x + tl, r.y + tl, tl, pi, 3 * pi / 2);
  cr->close_path();
}

bool heroFlightsEnabled() {
  const auto settings = Gtk::Settings::get_default();
  return settings && settings->property_gtk_enable_animations();
}

// When no flight is possible or wanted, both callbacks run before this returns null, so the caller
// must be ready for the landing by then. Otherwise the layer owns the flight, which deletes itself
// after landing; the pointer must not be kept beyond that.
HeroFlight* HeroFlight::fly(Gtk::Overlay& layer, const HeroEnd& from, const HeroEnd& to, Callbacks callbacks,
                            std::chrono::milliseconds duration) {
  if (!heroFlightsEnabled() || !from.picture || from.rect.width <= 0 || to.rect.width <= 0 || !layer.get_mapped() ||
      duration.count() <= 0) {
    if (callbacks.onProgress) callbacks.onProgress(1);
    if (callbacks.onLanded) callbacks.onLanded();
    return nullptr;
  }
  return Gtk::manage(new HeroFlight(layer, from, to, std::move(callbacks), duration));
}

HeroFlight::HeroFlight(Gtk::Overlay& layer, HeroEnd from, HeroEnd to, Callbacks callbacks,
                       std::chrono::milliseconds duration)
    : layer_(layer), from_(std::move(from)), to_(std::move(to)), callbacks_(std::move(callbacks)), duration_(duration) {
  get_style_context()->add_class("hero-flight");
  // Filling the layer makes the widget's coordinates the same as the layer's, so the rectangles
  // can be drawn as they are.
  set_halign(Gtk::ALIGN_FILL);
  set_valign(Gtk::ALIGN_FILL);
  layer_.add_overlay(*this);
  // Input goes through to the page below while the picture flies.
  layer_.set_overlay_pass_through(*this, true);
  show();
  add_tick_callback(sigc::mem_fun(*this, &HeroFlight::step));
  if (callbacks_.onProgress) callbacks_.onProgress(0);
}

HeroFlight::~HeroFlight() {
  // The removal captures this, so it must not run if the flight is destroyed before its turn
  // comes.
  removal_.disconnect();
}

bool HeroFlight::step(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  if (landed_) return false;
  // Time counts from the first frame, not from construction, so a slow start does not skip the
  // beginning. Frame time is in microseconds: 150,000 into a flight of 300 ms gives 0.5 before the
  // curve is applied.
  if (start_ < 0) start_ = clock->get_frame_time();
  const double t = std::min(1.0, static_cast<double>(clock->get_frame_time() - start_) /
                                     static_cast<double>(std::chrono::microseconds(duration_).count()));
  value_ = transform(Curve::fastOutSlowIn, t);
  queue_draw();
  if (callbacks_.onProgress) callbacks_.onProgress(value_);
  if (t < 1) return true;
  land();
  return false;
}

void HeroFlight::land() {
  landed_ = true;
  // The landing may close what the flight flew over; the flight itself goes on the next turn, ahead of
  // the next frame: at idle priority, frames drawn back to back (a busy machine, an animation running)
  // would keep the landed picture over the page it landed on.
  auto onLanded = std::move(callbacks_.onLanded);
  removal_ = Glib::signal_idle().connect(
      [this] {
        // Through its parent, not the layer: the layer may have gone meanwhile (its page closed), leaving
        // the flight unparented.
        if (auto* parent = get_parent()) parent->remove(*this);  // managed: removing it deletes it
        return false;
      },
      Glib::PRIORITY_DEFAULT);
  // Comes last and from a local: the callback may destroy the flight, so no member is touched
  // after it.
  if (onLanded) onLanded();
}

bool HeroFlight::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const HeroRect box = rect();
  if (box.width <= 0 || box.height <= 0) return true;
  // The picture of the end it leaves from until halfway, then the one it lands on (often sharper).
  const Glib::RefPtr<Gdk::Pixbuf>& picture = value_ < 0.5 || !to_.picture ? from_.picture : to_.picture;
  const HeroRect source = coverSource(picture->get_width(), picture->get_height(), box);
  cr->save();
  roundedRectPath(cr, box, radius());
  cr->clip();
  // The source part has the box's shape, so one scale serves both axes.
  const double scale = box.width / source.width;
  cr->translate(box.x, box.y);
  cr->scale(scale, scale);
  // The offset is in picture pixels, as the context is already scaled; it puts the source part's
  // corner on the box's corner, and the clip cuts off the rest.
  Gdk::Cairo::set_source_pixbuf(cr, picture, -source.x, -source.y);
  Cairo::SurfacePattern(cr->get_source()->cobj()).set_filter(Cairo::FILTER_GOOD);
  cr->paint();
  cr->restore();
  return true;
}

}  // namespace ulo
