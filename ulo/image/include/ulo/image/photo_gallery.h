#pragma once
// The full-window gallery tweet media open in: one page per picture on black, swiped (or arrow keys)
// between pages, zoomed by double click through the gallery's zoom cycle or by the scroll wheel, and
// closed by a click outside the picture or Escape.

#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/stack.h>

#include <functional>
#include <string>
#include <vector>

#include "murmel/async/lifetime.h"
#include "ulo/image/image_loader.h"

namespace ulo {

// The zoom states of a gallery page and the scales they stand for.
enum class ScaleState { initial, covering, originalSize, zoomedIn, zoomedOut, firstStep, maxScale };

struct GalleryScales {
  double minimum;  // the picture fits inside the view
  double initial;  // the picture covers the view
  double maximum;  // three times the covering scale
  [[nodiscard]] double firstStep() const { return (initial + maximum) / 2; }
  [[nodiscard]] static GalleryScales forSizes(double viewW, double viewH, double pictureW, double pictureH);
};

// Double click: back to the initial scale from zoomed in, the first step and the maximum; else to the
// first step.
[[nodiscard]] ScaleState nextScaleState(ScaleState current);
// The state a free zoom (wheel, pinch) ends in.
[[nodiscard]] ScaleState stateForScale(double scale, const GalleryScales& scales);

// One zoomable picture page.
class ZoomablePicture : public Gtk::DrawingArea {
 public:
  ZoomablePicture(ImageLoader& loader, std::string url, bool enableGestures);

  [[nodiscard]] ScaleState scaleState() const { return state_; }
  [[nodiscard]] double scale() const { return scale_; }
  void cycleScale();
  void zoomBy(double factor);
  // True when (x, y) lies on the picture as drawn.
  [[nodiscard]] bool onPicture(double x, double y) const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  [[nodiscard]] GalleryScales scales() const;
  void applyState(ScaleState state);

  ImageLoader& loader_;
  std::string url_;
  bool enableGestures_;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  bool failed_ = false;
  ScaleState state_ = ScaleState::initial;
  double scale_ = 0;  // 0: not laid out yet
  murmel::async::Lifetime lifetime_;
};

class BrindlePhotoGallery : public Gtk::EventBox {
 public:
  using Builder = std::function<Gtk::Widget*(int index)>;  // a new managed page

  BrindlePhotoGallery(Builder builder, int itemCount, int initialIndex, std::function<void(int)> onPageChanged,
                      std::function<void()> onClose);
  // Pages of pictures, zoomable unless `enableGestures` is false (videos).
  [[nodiscard]] static Builder pictures(ImageLoader& loader, std::vector<std::string> urls, bool enableGestures);

  [[nodiscard]] int index() const { return index_; }
  void showPage(int index);

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  Builder builder_;
  int count_;
  int index_ = -1;
  std::function<void(int)> onPageChanged_;
  std::function<void()> onClose_;
  Gtk::Stack stack_;
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
};

}  // namespace ulo
