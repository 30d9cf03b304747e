#include "ulo/image/photo_gallery.h"

#include <gdkmm/display.h>
#include <gdkmm/general.h>
#include <gdkmm/monitor.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ulo {
namespace {

// The largest screen's size in pixels: a gallery page is never shown larger, so its picture is decoded
// to cover that at most (a 7,000 × 7,000 picture held and drawn at its own size costs some 200 MB).
std::pair<int, int> largestScreen() {
  int width = 0;
  int height = 0;
  if (Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default()) {
    for (int i = 0; i < display->get_n_monitors(); ++i) {
      Glib::RefPtr<Gdk::Monitor> monitor = display->get_monitor(i);
      if (!monitor) continue;
      Gdk::Rectangle area;
      monitor->get_geometry(area);
      width = std::max(width, area.get_width() * monitor->get_scale_factor());
      height = std::max(height, area.get_height() * monitor->get_scale_factor());
    }
  }
  if (width <= 0 || height <= 0) return {3840, 2160};
  return {width, height};
}

}  // namespace

GalleryScales GalleryScales::forSizes(double viewW, double viewH, double pictureW, double pictureH) {
  if (viewW <= 0 || viewH <= 0 || pictureW <= 0 || pictureH <= 0) return {1, 1, 3};
  const double contain = std::min(viewW / pictureW, viewH / pictureH);
  const double cover = std::max(viewW / pictureW, viewH / pictureH);
  return {contain, cover, 3 * cover};
}

ScaleState nextScaleState(ScaleState current) {
  switch (current) {
    case ScaleState::zoomedIn:
    case ScaleState::firstStep:
    case ScaleState::maxScale:
      return ScaleState::initial;
    default:
      return ScaleState::firstStep;
  }
}

ScaleState stateForScale(double scale, const GalleryScales& scales) {
  if (std::abs(scale - scales.initial) < 1e-6) return ScaleState::initial;
  return scale > scales.initial ? ScaleState::zoomedIn : ScaleState::zoomedOut;
}

// A pan of less than half a pixel shows nothing (a picture that covers the view exactly may be a rounding
// error larger than it).
bool moved(double fromX, double fromY, double toX, double toY) {
  return std::abs(toX - fromX) >= 0.5 || std::abs(toY - fromY) >= 0.5;
}

double clampPan(double offset, double content, double view) {
  const double room = std::max(0.0, (content - view) / 2);
  return std::clamp(offset, -room, room);
}

ZoomablePicture::ZoomablePicture(ImageLoader& loader, std::string url, bool enableGestures,
                                 Glib::RefPtr<Gdk::Pixbuf> placeholder)
    : loader_(loader), url_(std::move(url)), enableGestures_(enableGestures), placeholder_(std::move(placeholder)) {
  get_style_context()->add_class("gallery-page");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK | Gdk::SCROLL_MASK |
             Gdk::SMOOTH_SCROLL_MASK);
  set_hexpand(true);
  set_vexpand(true);
  if (enableGestures_) {
    // Two fingers zoom about the picture's scale when they touched down.
    pinch_ = Gtk::GestureZoom::create(*this);
    pinch_->signal_begin().connect([this](GdkEventSequence*) {
      pinchStart_ = scale_ > 0 ? scale_ : scales().initial;
    });
    pinch_->signal_scale_changed().connect([this](double factor) {
      if (pinchStart_ > 0 && scale_ > 0) zoomBy(pinchStart_ * factor / scale_);
    });
    // A drag pans a zoomed picture; on a picture that fits it is left to the gallery's swipe.
    pan_ = Gtk::GestureDrag::create(*this);
    pan_->signal_drag_begin().connect([this](double, double) {
      panned_ = false;
      panStartX_ = panX_;
      panStartY_ = panY_;
    });
    pan_->signal_drag_update().connect([this](double dx, double dy) {
      if (panBy(panStartX_ + dx - panX_, panStartY_ + dy - panY_)) {
        panned_ = true;
        pan_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
      }
    });
  }
  std::weak_ptr<void> alive = lifetime_.weak();
  // Covering the screen at most: zoomed further, the picture is drawn larger from those pixels. All of
  // it: zoomed out, the whole picture shows.
  const auto [screenWidth, screenHeight] = largestScreen();
  murmel::async::start(loader_.load(url_, screenWidth, screenHeight, PictureFit::whole), [this, alive](murmel::async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> o) {
    if (alive.expired()) return;
    if (o.ok()) {
      picture_ = o.value();
      scale_ = 0;
    } else {
      failed_ = true;
    }
    queue_draw();
  });
}

GalleryScales ZoomablePicture::scales() const {
  if (!picture_) return {1, 1, 3};
  return GalleryScales::forSizes(get_allocated_width(), get_allocated_height(), picture_->get_width(),
                                 picture_->get_height());
}

void ZoomablePicture::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // The scales follow the view's size; a view only moved (dragged up or down) or laid out again at its
  // size keeps its zoom.
  if (allocation.get_width() == laidOutWidth_ && allocation.get_height() == laidOutHeight_) return;
  laidOutWidth_ = allocation.get_width();
  laidOutHeight_ = allocation.get_height();
  scale_ = 0;
  panX_ = panY_ = 0;
}

void ZoomablePicture::applyState(ScaleState state) {
  const GalleryScales s = scales();
  state_ = state;
  switch (state) {
    case ScaleState::initial: scale_ = s.initial; break;
    case ScaleState::covering: scale_ = s.initial; break;
    case ScaleState::originalSize: scale_ = 1; break;
    case ScaleState::firstStep: scale_ = s.firstStep(); break;
    case ScaleState::maxScale: scale_ = s.maximum; break;
    default: break;
  }
  clampPanToPicture();
  queue_draw();
}

void ZoomablePicture::clampPanToPicture() {
  if (!picture_ || scale_ <= 0) return;
  panX_ = clampPan(panX_, picture_->get_width() * scale_, get_allocated_width());
  panY_ = clampPan(panY_, picture_->get_height() * scale_, get_allocated_height());
}

bool ZoomablePicture::panBy(double dx, double dy) {
  if (!enableGestures_ || !picture_) return false;
  if (scale_ == 0) scale_ = scales().initial;
  const double x = panX_, y = panY_;
  panX_ += dx;
  panY_ += dy;
  clampPanToPicture();
  if (!moved(x, y, panX_, panY_)) return false;
  queue_draw();
  return true;
}

bool ZoomablePicture::canPan(double dx, double dy) const {
  if (!enableGestures_ || !picture_) return false;
  const double scale = scale_ > 0 ? scale_ : scales().initial;
  const double x = clampPan(panX_ + dx, picture_->get_width() * scale, get_allocated_width());
  const double y = clampPan(panY_ + dy, picture_->get_height() * scale, get_allocated_height());
  return moved(panX_, panY_, x, y);
}

void ZoomablePicture::cycleScale() {
  if (!enableGestures_ || !picture_) return;
  if (scale_ == 0) applyState(ScaleState::initial);
  applyState(nextScaleState(state_));
}

void ZoomablePicture::zoomBy(double factor) {
  if (!enableGestures_ || !picture_) return;
  const GalleryScales s = scales();
  if (scale_ == 0) scale_ = s.initial;
  scale_ = std::clamp(scale_ * factor, s.minimum, s.maximum);
  state_ = std::abs(scale_ - s.maximum) < 1e-6 ? ScaleState::maxScale : stateForScale(scale_, s);
  clampPanToPicture();
  queue_draw();
}

bool ZoomablePicture::onPicture(double x, double y) const {
  if (!picture_) return false;
  const double scale = scale_ > 0 ? scale_ : scales().initial;
  const double w = picture_->get_width() * scale;
  const double h = picture_->get_height() * scale;
  const double left = (get_allocated_width() - w) / 2 + panX_;
  const double top = (get_allocated_height() - h) / 2 + panY_;
  return x >= left && x < left + w && y >= top && y < top + h;
}

std::optional<std::array<double, 4>> ZoomablePicture::shownArea() const {
  const double w = get_allocated_width(), h = get_allocated_height();
  if (!picture_) {
    if (!placeholder_) return std::nullopt;
    return std::array<double, 4>{0, 0, w, h};  // the placeholder covers the view
  }
  const double scale = scale_ > 0 ? scale_ : scales().initial;
  const double pw = picture_->get_width() * scale, ph = picture_->get_height() * scale;
  const double left = std::max(0.0, (w - pw) / 2 + panX_), top = std::max(0.0, (h - ph) / 2 + panY_);
  const double right = std::min(w, (w + pw) / 2 + panX_), bottom = std::min(h, (h + ph) / 2 + panY_);
  if (right <= left || bottom <= top) return std::nullopt;
  return std::array<double, 4>{left, top, right - left, bottom - top};
}

bool ZoomablePicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->set_source_rgb(0, 0, 0);  // the gallery is black whatever the theme
  cr->paint();
  if (!picture_ && placeholder_) {
    // Covering the view, as the picture will at its initial scale.
    const double w = get_allocated_width(), h = get_allocated_height();
    const double pw = placeholder_->get_width(), ph = placeholder_->get_height();
    const double scale = std::max(w / pw, h / ph);
    cr->translate((w - pw * scale) / 2, (h - ph * scale) / 2);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, placeholder_, 0, 0);
    cr->paint();
    return true;
  }
  if (!picture_) return true;
  if (scale_ == 0) {
    scale_ = scales().initial;
    state_ = ScaleState::initial;
  }
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  cr->translate((w - picture_->get_width() * scale_) / 2 + panX_, (h - picture_->get_height() * scale_) / 2 + panY_);
  cr->scale(scale_, scale_);
  Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
  cr->paint();
  return true;
}

bool ZoomablePicture::on_button_press_event(GdkEventButton* event) {
  // The widget's own handler hands the press to its gestures (the pan and the pinch).
  const bool taken = Gtk::DrawingArea::on_button_press_event(event);
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
    cycleScale();
    return true;
  }
  return taken;  // single clicks reach the gallery (a click beside the picture closes it)
}

bool ZoomablePicture::on_scroll_event(GdkEventScroll* event) {
  if (!(event->state & GDK_CONTROL_MASK) && event->direction != GDK_SCROLL_SMOOTH) {
    zoomBy(event->direction == GDK_SCROLL_UP ? 1.1 : 1 / 1.1);
    return true;
  }
  if (event->direction == GDK_SCROLL_SMOOTH) {
    zoomBy(std::pow(1.1, -event->delta_y));
    return true;
  }
  return false;
}

BrindlePhotoGallery::BrindlePhotoGallery(Builder builder, int itemCount, int initialIndex,
                                         std::function<void(int)> onPageChanged, std::function<void()> onClose)
    : builder_(std::move(builder)),
      count_(itemCount),
      onPageChanged_(std::move(onPageChanged)),
      onClose_(std::move(onClose)) {
  get_style_context()->add_class("photo-gallery");
  set_can_focus(true);
  add_events(Gdk::KEY_PRESS_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK);
  stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  stack_.show();
  add(stack_);
  swipe_ = Gtk::GestureSwipe::create(*this);
  swipe_->set_touch_only(false);
  // Ahead of the page's own gestures, which would otherwise keep the pointer's moves from it; a drag that
  // panned the picture turns no page.
  swipe_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  swipe_->signal_swipe().connect([this](double vx, double) {
    if (auto* picture = dynamic_cast<ZoomablePicture*>(currentPage()); picture != nullptr && picture->pannedByDrag()) {
      return;
    }
    if (vx < -300) showPage(index_ + 1);
    if (vx > 300) showPage(index_ - 1);
  });
  const int start = std::clamp(initialIndex, 0, std::max(0, itemCount - 1));
  index_ = -1;
  if (itemCount > 0) {
    Gtk::Widget* page = builder_(start);
    page->show();
    stack_.add(*page, std::to_string(start));
    index_ = start;
  }
}

BrindlePhotoGallery::Builder BrindlePhotoGallery::pictures(ImageLoader& loader, std::vector<std::string> urls,
                                                           bool enableGestures,
                                                           std::function<Glib::RefPtr<Gdk::Pixbuf>(int)> placeholderFor) {
  return [&loader, urls = std::move(urls), enableGestures, placeholderFor](int index) -> Gtk::Widget* {
    return Gtk::manage(new ZoomablePicture(loader, urls.at(static_cast<std::size_t>(index)), enableGestures,
                                           placeholderFor ? placeholderFor(index) : Glib::RefPtr<Gdk::Pixbuf>()));
  };
}

void BrindlePhotoGallery::showPage(int index) {
  if (index < 0 || index >= count_ || index == index_) return;
  const std::string name = std::to_string(index);
  if (!stack_.get_child_by_name(name)) {
    Gtk::Widget* page = builder_(index);
    page->show();
    stack_.add(*page, name);
  }
  stack_.set_transition_type(index > index_ ? Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT
                                            : Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT);
  stack_.set_visible_child(name);
  index_ = index;
  if (onPageChanged_) onPageChanged_(index);
}

bool BrindlePhotoGallery::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Right: showPage(index_ + 1); return true;
    case GDK_KEY_Left: showPage(index_ - 1); return true;
    case GDK_KEY_Escape:
      if (onClose_) onClose_();
      return true;
    default: return Gtk::EventBox::on_key_press_event(event);
  }
}

bool BrindlePhotoGallery::besidePage(double xRoot, double yRoot) {
  Gtk::Widget* shown = stack_.get_visible_child();
  if (shown == nullptr || !get_window()) return true;
  // The press may come up from a page's own window: place it by the screen, not by its window.
  int originX = 0;
  int originY = 0;
  get_window()->get_origin(originX, originY);
  int x = 0;
  int y = 0;
  translate_coordinates(*shown, static_cast<int>(xRoot) - originX, static_cast<int>(yRoot) - originY, x, y);
  if (auto* page = dynamic_cast<ZoomablePicture*>(shown)) return !page->onPicture(x, y);
  return !(pageHit_ && pageHit_(*shown, x, y));
}

bool BrindlePhotoGallery::on_button_press_event(GdkEventButton* event) {
  // The widget's own handler hands the press to the swipe first.
  if (Gtk::EventBox::on_button_press_event(event)) return true;
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return false;
  // A tap beside the picture closes the gallery once released where it was pressed: a drag that starts
  // there turns the page or moves the picture instead.
  tap_.press(event);
  if (!besidePage(event->x_root, event->y_root)) tap_.forget();
  return true;
}

bool BrindlePhotoGallery::on_button_release_event(GdkEventButton* event) {
  const bool taken = Gtk::EventBox::on_button_release_event(event);
  if (!tap_.armed()) return taken;
  if (!tap_.release(event)) return taken;
  if (onClose_) onClose_();
  return true;
}

}  // namespace ulo
