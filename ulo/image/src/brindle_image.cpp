/*
 * Shows a remote picture in a widget, cut to a rounded or round shape, with an optional context
 * menu, copying and dragging out. GTK's size allocation drives it: the box in device pixels goes
 * to the loader, the callbacks keep the pixbuf that comes back, and drawing scales it once into a
 * surface that later frames copy. A small picture and a fuller one may load side by side, and a
 * request number decides which of them stays. Callbacks of loads and of the menu check a weak
 * lifetime token before they touch the widget, since it may be gone by then.
 */
#include "ulo/image/brindle_image.h"

#include <atkmm/object.h>

#include <gdkmm/general.h>
#include <glib/gstdio.h>
#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <cmath>
#include <numbers>

#include "plugins/native_shell.h"
#include "ulo/image/drag_picture.h"
#include "ulo/widgets/screen_reader_control.h"

namespace ulo {

// Takes what lies between the last slash and the last question mark: for "/a/cat.jpg?s=2" these
// are at 2 and 10, which gives the 7 characters "cat.jpg". An address without a slash, with
// nothing after it, or with its last slash inside the query gives "media".
std::string BrindleImage::fileNameFor(const std::string& url) {
  const std::size_t slash = url.rfind('/');
  const std::size_t question = url.rfind('?');
  const std::size_t end = question == std::string::npos ? url.size() : question;
  if (slash == std::string::npos || end < slash + 1 || end == slash + 1) return "media";
  return url.substr(slash + 1, end - slash - 1);
}

// Nothing is loaded here, because the size to decode for is known only once GTK allocates the
// widget; on_size_allocate starts the load.
BrindleImage::BrindleImage(ImageLoader& loader, BrindleImageOptions options)
    : Glib::ObjectBase("UloBrindleImage"),
      Glib::ExtraClassInit(controlClassInit, controlClassData(AccessibleBase::widget)),
      loader_(loader),
      options_(std::move(options)) {
  get_style_context()->add_class("brindle-image");
  // A picture to a screen reader; whoever shows it gives it its name.
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_IMAGE);
  set_size_request(options_.width, options_.height);
  if (!options_.imageUrl.empty()) state_ = State::loading;
  if (options_.actions && !options_.imageUrl.empty()) {
    // A drawing area does not receive button presses unless it asks for them, and the menu depends
    // on them.
    add_events(Gdk::BUTTON_PRESS_MASK);
    drag_source_set({Gtk::TargetEntry("image/png"), Gtk::TargetEntry("text/uri-list")}, Gdk::BUTTON1_MASK,
                    Gdk::ACTION_COPY);
  }
}

// The dropped file lives as long as the widget; with no drag made, the path is empty and nothing
// is removed.
BrindleImage::~BrindleImage() { removeDragFile(dragFile_); }

std::string BrindleImage::sourceUrl() const {
  if (!options_.fullImageUrl.empty() && options_.fullImageUrl != options_.imageUrl) return options_.fullImageUrl;
  return options_.imageUrl;
}

void BrindleImage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // A failed picture is not asked for again when the size changes.
  if (options_.imageUrl.empty() || state_ == State::failed) return;
  // The allocation is in logical pixels; a box of 100 × 50 at scale factor 2 is decoded for 200 ×
  // 100.
  const int scale = get_scale_factor();
  const int w = allocation.get_width() * scale;
  const int h = allocation.get_height() * scale;
  // GTK may hand out a 1 × 1 box before the real layout, which is not worth a decode.
  if (w <= 1 || h <= 1) return;
  // Only a larger box, or one of another shape, needs a new decode; a smaller one scales the picture down
  // while drawing.
  if (loadedWidth_ > 0 && decodeServes(loadedWidth_, loadedHeight_, w, h)) return;
  startLoad(w, h);
}

// Records the box before anything arrives, so that further allocations of the same size do not
// start the load again. These fields hold the box asked for, not the size of the decoded picture,
// which may be smaller.
void BrindleImage::startLoad(int width, int height) {
  loadedWidth_ = width;
  loadedHeight_ = height;
  const unsigned request = ++requests_;
  std::weak_ptr<void> alive = lifetime_.weak();
  // Makes the callback for the small or the full picture. The request number is captured by value,
  // because requests_ may have moved on when the decode ends.
  const auto show = [this, alive, request](bool full) {
    return [this, alive, request, full](murmel::async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> outcome) {
      if (alive.expired()) return;
      if (outcome.ok()) {
        // Decodes finish in any order: one for an earlier box than the picture shown is dropped, and so is
        // the small picture once the full one of its box came first.
        if (request < shownRequest_ || (request == shownRequest_ && !full && showsFull_)) return;
        picture_ = outcome.value();
        // The surface was drawn from the previous picture; on_draw makes a new one only when it is
        // missing or its size differs.
        scaled_.clear();
        showsFull_ = full || (request == shownRequest_ && showsFull_);
        shownRequest_ = request;
        state_ = State::loaded;
      } else if (!full && !picture_) {
        // Only the small picture's failure counts, and only with nothing to show. A full picture
        // that arrives later still sets the state to loaded.
        state_ = State::failed;
      }
      queue_draw();
    };
  };
  // A picture in memory is shown within this call, without waiting for a callback, unless the full
  // one is on screen.
  if (Glib::RefPtr<Gdk::Pixbuf> hit = loader_.cached(options_.imageUrl, width, height); hit && !showsFull_) {
    picture_ = hit;
    scaled_.clear();
    shownRequest_ = request;
    state_ = State::loaded;
  } else {
    murmel::async::start(loader_.load(options_.imageUrl, width, height), show(false));
  }
  if (sourceUrl() != options_.imageUrl) {
    murmel::async::start(loader_.load(options_.fullImageUrl, width, height), show(true));
  }
}

void BrindleImage::clipPath(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  if (options_.circle) {
    cr->arc(w / 2, h / 2, std::min(w, h) / 2, 0, 2 * std::numbers::pi);
    return;
  }
  // A radius above half the shorter side would make the corner arcs overlap: 40 in a box of 100 ×
  // 50 becomes 25.
  const double r = std::min({options_.radius, w / 2, h / 2});
  if (r <= 0) {
    cr->rectangle(0, 0, w, h);
    return;
  }
  roundedRectPath(cr, w, h, r);
}

bool BrindleImage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (state_ == State::empty) return true;
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  cr->save();
  clipPath(cr, w, h);
  cr->clip();
  if (state_ == State::loaded && picture_) {
    // Scaled and converted once per picture and size, in a surface of the window's kind (on X11 it stays
    // on the server): every later frame, a scrolled one too, only copies it.
    if (!scaled_ || scaledWidth_ != get_allocated_width() || scaledHeight_ != get_allocated_height()) {
      scaled_.clear();
      if (auto window = get_window()) {
        scaled_ = window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, get_allocated_width(), get_allocated_height());
        auto sc = Cairo::Context::create(scaled_);
        const double pw = picture_->get_width();
        const double ph = picture_->get_height();
        // A picture of 300 × 200 in a box of 100 × 100 gets the scale 0.5, the larger of 0.33 and
        // 0.5, so it is drawn 150 × 100 and moved 25 to the left.
        const double scale = std::max(w / pw, h / ph);  // cover: fill the box, cut the overflow
        sc->translate((w - pw * scale) / 2, (h - ph * scale) / 2);
        sc->scale(scale, scale);
        Gdk::Cairo::set_source_pixbuf(sc, picture_, 0, 0);
        // The filter belongs to the pattern that set_source_pixbuf has just made, so it has to be
        // set after that call and before painting.
        Cairo::SurfacePattern(sc->get_source()->cobj()).set_filter(Cairo::FILTER_GOOD);
        sc->paint();
        scaledWidth_ = get_allocated_width();
        scaledHeight_ = get_allocated_height();
      }
    }
    if (scaled_) {
      cr->set_source(scaled_, 0, 0);
      cr->paint();
    }
  }
  // While loading, and where it failed, the box stays empty.
  cr->restore();
  return true;
}

bool BrindleImage::on_button_press_event(GdkEventButton* event) {
  // Only a single press of the right button opens the menu; other presses, such as the one that
  // begins a drag, go on to the base class.
  if (!options_.actions || event->type != GDK_BUTTON_PRESS || event->button != 3 || !options_.actions->menu) {
    return Gtk::DrawingArea::on_button_press_event(event);
  }
  showMediaImageMenu(*this, static_cast<int>(event->x), static_cast<int>(event->y), *options_.actions,
                     lifetime_.weak(), [this] { copyImage(); });
  return true;
}

void showMediaImageMenu(Gtk::Widget& anchor, int x, int y, const MediaImageActions& actions,
                        std::weak_ptr<void> alive, std::function<void()> copy) {
  if (actions.menu == nullptr) return;
  std::vector<plugins::MenuItem> items = {
      {.separator = true},
      {"copy", actions.copyImageText},
      {.separator = true},
      {"open", actions.openBrowserText, static_cast<bool>(actions.onOpenExternally)},
      {.separator = true},
      {"download", actions.downloadText, static_cast<bool>(actions.onDownload)},
      {.separator = true},
      {"share", actions.shareText, static_cast<bool>(actions.onShare)},
      {.separator = true},
  };
  // The choice comes later, so the handler keeps its own copy of the actions. It does nothing once
  // the owner's token has expired or when nothing was chosen.
  actions.menu->show(anchor, x, y, std::move(items),
                     [alive, actions, onCopy = std::move(copy)](std::optional<std::string> chosen) {
                       if (alive.expired() || !chosen) return;
                       if (*chosen == "copy" && onCopy) onCopy();
                       if (*chosen == "open" && actions.onOpenExternally) actions.onOpenExternally();
                       if (*chosen == "download" && actions.onDownload) actions.onDownload();
                       if (*chosen == "share" && actions.onShare) actions.onShare();
                     });
}

// Reads options_.actions unchecked: it is reached from the menu, which opens only when they are
// set.
void BrindleImage::copyImage() {
  if (!options_.actions->clipboard) return;
  std::weak_ptr<void> alive = lifetime_.weak();
  // The whole picture, not the scaled one on screen.
  murmel::async::start(loader_.load(sourceUrl(), 0, 0),
                       [this, alive](murmel::async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> outcome) {
                         if (alive.expired() || !outcome.ok()) return;
                         options_.actions->clipboard->setImage(outcome.value());
                       });
}

void BrindleImage::on_drag_begin(const Glib::RefPtr<Gdk::DragContext>& context) {
  // The drag icon is 64 wide and keeps the aspect: 300 × 200 gives a height of 42.
  if (picture_) drag_source_set_icon(picture_->scale_simple(64, 64 * picture_->get_height() / std::max(1, picture_->get_width()), Gdk::INTERP_BILINEAR));
  Gtk::DrawingArea::on_drag_begin(context);
  // The PNG and its file are made when the first drag starts, from the bytes already cached, on the
  // loader's workers; a drop asks for them later.
  if (!dragBytes_.empty() || dragPending_) return;
  dragPending_ = true;
  std::weak_ptr<void> alive = lifetime_.weak();
  // The lambda captures nothing on purpose: a coroutine does not keep its closure alive, while its
  // parameters live in its own frame. The loader is passed by reference and must outlive the task.
  auto make = [](ImageLoader& loader, std::string url) -> murmel::async::Task<DragPicture> {
    Glib::RefPtr<Gdk::Pixbuf> full = co_await loader.load(url, 0, 0);
    co_return co_await makeDragPicture(loader.pool(), std::move(full), fileNameFor(url));
  };
  murmel::async::start(make(loader_, sourceUrl()), [this, alive](murmel::async::Outcome<DragPicture> outcome) {
    if (alive.expired()) {
      if (outcome.ok()) removeDragFile(outcome.value().file);  // made for a picture that has gone meanwhile
      return;
    }
    // Cleared on failure too, so the next drag tries again.
    dragPending_ = false;
    if (!outcome.ok()) return;
    dragBytes_ = std::move(outcome.value().png);
    dragFile_ = std::move(outcome.value().file);
  });
}

void BrindleImage::on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint,
                                    guint) {
  // While the PNG is still being made nothing is set, and the drop gets no data. The bytes can be
  // there without the file, when writing it failed, so each target checks its own.
  if (data.get_target() == "image/png") {
    if (!dragBytes_.empty()) {
      data.set(data.get_target(), 8, reinterpret_cast<const guint8*>(dragBytes_.data()),
               static_cast<int>(dragBytes_.size()));
    }
    return;
  }
  // A file for file managers, written with the PNG.
  if (!dragFile_.empty()) data.set_uris({Glib::filename_to_uri(dragFile_)});
}

BrindleCircleAvatar::BrindleCircleAvatar(ImageLoader& loader, std::string imageUrl, double radius)
    : BrindleImage(loader, [&] {
        BrindleImageOptions o;
        o.imageUrl = std::move(imageUrl);
        o.width = static_cast<int>(std::lround(2 * radius));
        o.height = o.width;
        o.circle = true;
        return o;
      }()) {
  get_style_context()->add_class("avatar");
}

// Goes clockwise from the top right corner; cairo joins the arcs with the straight sides. Starting
// a new sub-path keeps a line from being drawn from the current point. The radius must not pass
// half the shorter side, which clipPath sees to.
void roundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double r) {
  cr->begin_new_sub_path();
  cr->arc(w - r, r, r, -std::numbers::pi / 2, 0);
  cr->arc(w - r, h - r, r, 0, std::numbers::pi / 2);
  cr->arc(r, h - r, r, std::numbers::pi / 2, std::numbers::pi);
  cr->arc(r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cr->close_path();
}

}  // namespace ulo
