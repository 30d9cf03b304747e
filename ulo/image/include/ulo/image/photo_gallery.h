#pragma once
// The full-window gallery tweet media open in: one page per picture on black, swiped (or arrow keys)
// between pages, zoomed by double click through the gallery's zoom cycle or by the scroll wheel, and
// closed by a click outside the picture or Escape.

#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/gesturezoom.h>
#include <gtkmm/stack.h>

#include <algorithm>
#include <array>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "murmel/async/lifetime.h"
#include "ulo/image/image_loader.h"
#include "ulo/widgets/pointer_tap.h"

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

// The pan offset kept within what the zoomed picture covers: a picture `content` wide in a view `view`
// wide may move by half their difference either way, and not at all when it fits.
[[nodiscard]] double clampPan(double offset, double content, double view);

// The corner radius of a thumbnail flying into the full view: from `start` (t = 0) to square (t = 1).
[[nodiscard]] inline double heroRadius(double start, double t) { return start * (1 - std::clamp(t, 0.0, 1.0)); }

// One zoomable picture page: double click cycles the zoom states, the wheel or a pinch zooms freely, and
// a drag pans a picture larger than the view.
class ZoomablePicture : public Gtk::DrawingArea {
 public:
  // `placeholder` (may be null): a smaller copy shown, covering the view, until the picture is decoded.
  ZoomablePicture(ImageLoader& loader, std::string url, bool enableGestures,
                  Glib::RefPtr<Gdk::Pixbuf> placeholder = {});

  [[nodiscard]] ScaleState scaleState() const { return state_; }
  [[nodiscard]] double scale() const { return scale_; }
  void cycleScale();
  void zoomBy(double factor);
  // Pans by (dx, dy) within the picture's bounds; true when it moved (a picture that fits does not).
  bool panBy(double dx, double dy);
  // Whether a pan by (dx, dy) would move the picture (not one that fits, nor one already at that edge).
  [[nodiscard]] bool canPan(double dx, double dy) const;
  [[nodiscard]] double panX() const { return panX_; }
  [[nodiscard]] double panY() const { return panY_; }
  // Whether the pointer's drag going on (or the last one) panned the picture: that drag is no swipe.
  [[nodiscard]] bool pannedByDrag() const { return panned_; }
  // True when (x, y) lies on the picture as drawn.
  [[nodiscard]] bool onPicture(double x, double y) const;
  // The picture shown now (the placeholder until the picture arrives), and the part of the view it covers
  // as x, y, width, height; none before either is there.
  [[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> shownPicture() const { return picture_ ? picture_ : placeholder_; }
  // True once the picture itself (not the placeholder) is there.
  [[nodiscard]] bool hasPicture() const { return static_cast<bool>(picture_); }
  [[nodiscard]] std::optional<std::array<double, 4>> shownArea() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  [[nodiscard]] GalleryScales scales() const;
  void applyState(ScaleState state);
  void clampPanToPicture();

  ImageLoader& loader_;
  std::string url_;
  bool enableGestures_;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  Glib::RefPtr<Gdk::Pixbuf> placeholder_;
  bool failed_ = false;
  ScaleState state_ = ScaleState::initial;
  double scale_ = 0;  // 0: not laid out yet
  double panX_ = 0, panY_ = 0;
  int laidOutWidth_ = 0, laidOutHeight_ = 0;  // the view's size the scales were worked out for
  double pinchStart_ = 0;
  double panStartX_ = 0, panStartY_ = 0;
  bool panned_ = false;  // the drag going on (or the last one) moved the picture
  Glib::RefPtr<Gtk::GestureZoom> pinch_;
  Glib::RefPtr<Gtk::GestureDrag> pan_;
  murmel::async::Lifetime lifetime_;
};

class BrindlePhotoGallery : public Gtk::EventBox {
 public:
  using Builder = std::function<Gtk::Widget*(int index)>;  // a new managed page

  BrindlePhotoGallery(Builder builder, int itemCount, int initialIndex, std::function<void(int)> onPageChanged,
                      std::function<void()> onClose);
  // Pages of pictures, zoomable unless `enableGestures` is false (videos); `placeholderFor(i)` may give a
  // smaller copy of picture i to show while it loads (the card's, which has flown in).
  [[nodiscard]] static Builder pictures(ImageLoader& loader, std::vector<std::string> urls, bool enableGestures,
                                        std::function<Glib::RefPtr<Gdk::Pixbuf>(int)> placeholderFor = {});

  [[nodiscard]] int index() const { return index_; }
  // The page shown now.
  [[nodiscard]] Gtk::Widget* currentPage() { return stack_.get_visible_child(); }
  void showPage(int index);
  // For pages that are no zoomable picture: whether a click at (x, y) of the page lies on what it shows
  // (that click does not close the gallery). Without it every click on such a page closes it.
  void setPageHit(std::function<bool(Gtk::Widget& page, int x, int y)> onPage) { pageHit_ = std::move(onPage); }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  // Whether a press at these screen coordinates lies beside what the page shown shows.
  [[nodiscard]] bool besidePage(double xRoot, double yRoot);

  Builder builder_;
  int count_;
  int index_ = -1;
  std::function<void(int)> onPageChanged_;
  std::function<void()> onClose_;
  std::function<bool(Gtk::Widget&, int, int)> pageHit_;
  PointerTap tap_;  // armed by a press beside the page
  Gtk::Stack stack_;
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
};

}  // namespace ulo
