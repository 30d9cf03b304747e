#pragma once
// A picture flying between two places of the window, as a tweet's picture flies from its card into the
// photo gallery and back: its box moves and resizes from one rectangle to the other, the picture covering
// the box, the corners going from the start's radii to the end's. It flies over a layer (an overlay
// spanning both places) on that layer's frame clock, takes no input, and removes itself once landed.
// With the desktop's animations off there is no flight.
//
//   ulo::HeroFlight::fly(host, {picture, cardRect, cardRadius}, {picture, galleryRect, {}}, {
//       .onProgress = [&](double v) { galleryPage.set_opacity(v); },
//       .onLanded = [&] { galleryPage.set_opacity(1); }});

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <chrono>
#include <functional>
#include <optional>

#include "ulo/theme/geometry.h"

namespace ulo {

struct HeroRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const HeroRect&, const HeroRect&) = default;
};

// The rectangle at flight value t (0: `from`, 1: `to`).
[[nodiscard]] HeroRect lerpRect(const HeroRect& from, const HeroRect& to, double t);
// The part of `picture` (w × h) that shows when it covers `box` centred: the source rectangle to draw.
[[nodiscard]] HeroRect coverSource(double pictureWidth, double pictureHeight, const HeroRect& box);
// Where `widget` lies in `layer`'s coordinates; none when it is not laid out inside the layer's window.
[[nodiscard]] std::optional<HeroRect> heroRectOf(Gtk::Widget& widget, Gtk::Widget& layer);

// Whether pictures fly: the desktop's animation setting.
[[nodiscard]] bool heroFlightsEnabled();

// One end of a flight: the picture shown there, its box in the layer's coordinates, its corner radii.
struct HeroEnd {
  Glib::RefPtr<Gdk::Pixbuf> picture;
  HeroRect rect;
  BorderRadius radius;
};

class HeroFlight : public Gtk::DrawingArea {
 public:
  static constexpr std::chrono::milliseconds kDuration{300};

  struct Callbacks {
    std::function<void(double)> onProgress;  // each frame, with the eased value (0 … 1)
    std::function<void()> onLanded;          // once, at the end (also when the flight cannot start)
  };

  // Starts a flight of `from`'s picture over `layer`; null when none starts (animations off, no
  // picture, an empty end): `onLanded` has then been called already.
  static HeroFlight* fly(Gtk::Overlay& layer, const HeroEnd& from, const HeroEnd& to, Callbacks callbacks,
                         std::chrono::milliseconds duration = kDuration);

  ~HeroFlight() override;

  [[nodiscard]] double value() const { return value_; }
  [[nodiscard]] const HeroEnd& from() const { return from_; }
  [[nodiscard]] const HeroEnd& to() const { return to_; }
  [[nodiscard]] HeroRect rect() const { return lerpRect(from_.rect, to_.rect, value_); }
  [[nodiscard]] BorderRadius radius() const { return from_.radius.lerp(to_.radius, value_); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  HeroFlight(Gtk::Overlay& layer, HeroEnd from, HeroEnd to, Callbacks callbacks, std::chrono::milliseconds duration);
  bool step(const Glib::RefPtr<Gdk::FrameClock>& clock);
  void land();

  Gtk::Overlay& layer_;
  HeroEnd from_, to_;
  Callbacks callbacks_;
  std::chrono::milliseconds duration_;
  gint64 start_ = -1;
  double value_ = 0;
  bool landed_ = false;
  sigc::connection removal_;
};

// Adds a rectangle with four corner radii (each cut to half the shorter side) to the path.
void roundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, const HeroRect& rect, const BorderRadius& radius);

}  // namespace ulo
