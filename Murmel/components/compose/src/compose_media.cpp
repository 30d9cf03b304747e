// The preview of the attached media: pictures in the tweet picture layout (one at its own height, two to
// four in a 16:9 block), a GIF moving, a video in a player. Pictures are decoded at preview size on a
// worker.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <optional>
#include <utility>

#include "murmel/async/lifetime.h"
#include "murmel/async/worker_pool.h"
#include "murmel/compose/compose_widgets.h"
#include "murmel/tweet/tweet_image_layout.h"
#include "murmel/video_player/video_controller.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "murmel/l10n/s.h"

namespace murmel::compose {

namespace {

constexpr int kDecodeSize = 1200;     // long side of a decoded preview picture
constexpr int kSingleMaxHeight = 480;  // a video's preview stands at its ratio, up to this

class ComposeImages : public Gtk::DrawingArea {
 public:
  ComposeImages(std::vector<PickedFile> files, double radius) : files_(std::move(files)), radius_(radius) {
    get_style_context()->add_class("compose-images");
    pictures_.resize(files_.size());
    std::vector<std::string> paths;
    for (const auto& f : files_) paths.push_back(f.path);
    struct Decoded {
      // Plain GObject references off the main thread; wrapped for gtkmm on it.
      std::vector<std::shared_ptr<GdkPixbuf>> pictures;
      int width = 0, height = 0;  // the first file's own size, before the preview's scaling
    };
    auto job = [paths] {
      Decoded out;
      for (const auto& path : paths) {
        GdkPixbuf* p = gdk_pixbuf_new_from_file_at_scale(path.c_str(), kDecodeSize, kDecodeSize, TRUE, nullptr);
        out.pictures.emplace_back(p, [](GdkPixbuf* q) {
          if (q != nullptr) g_object_unref(q);
        });
      }
      if (!paths.empty()) (void)gdk_pixbuf_get_file_info(paths.front().c_str(), &out.width, &out.height);
      return out;
    };
    async::WorkerPool::shared().post(lifetime_.weak(), std::move(job), [this](Decoded done) {
      const auto& decoded = done.pictures;
      for (std::size_t i = 0; i < decoded.size() && i < pictures_.size(); ++i) {
        if (decoded[i]) pictures_[i] = Glib::wrap(decoded[i].get(), true);
      }
      if (files_.size() == 1 && pictures_[0] && done.width > 0 && done.height > 0) natural_ = {done.width, done.height};
      decoded_ = true;
      queue_resize();
      queue_draw();
    });
  }

  [[nodiscard]] bool decoded() const { return decoded_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // One picture stands at its own size, made smaller to the width when it is wider; two to four fill a
  // 16:9 block (so does one until it is decoded).
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural_ ? std::min(120, natural_->first) : 120;
    natural = natural_ ? natural_->first : 560;
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    if (natural_) {
      const auto [w, h] = *natural_;
      natural = static_cast<int>(std::lround(h * std::min(1.0, static_cast<double>(width) / w)));
    } else {
      natural = static_cast<int>(std::lround(width * 9.0 / 16.0));
    }
    minimum = natural;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int width = 0, ignored = 0;
    get_preferred_width_vfunc(ignored, width);
    get_preferred_height_for_width_vfunc(width, minimum, natural);
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    const auto cells = tweet::tweetImageCells(static_cast<int>(files_.size()), w, h);
    auto style = get_style_context();
    // The block's outer corners are rounded; where pictures meet, their corners stay square.
    ulo::roundedRectPath(cr, w, h, radius_);
    cr->clip();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const auto& cell = cells[i];
      cr->save();
      cr->translate(cell.x, cell.y);
      cr->rectangle(0, 0, cell.width, cell.height);
      cr->clip();
      if (const auto& picture = pictures_[i]) {
        // Cover the cell, centred.
        const double scale = std::max(cell.width / picture->get_width(), cell.height / picture->get_height());
        cr->translate((cell.width - picture->get_width() * scale) / 2, (cell.height - picture->get_height() * scale) / 2);
        cr->scale(scale, scale);
        Gdk::Cairo::set_source_pixbuf(cr, picture, 0, 0);
        cr->paint();
      } else {
        const Gdk::RGBA color = style->get_color(style->get_state());
        cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.08);
        cr->paint();
      }
      cr->restore();
    }
    return true;
  }

 private:
  std::vector<PickedFile> files_;
  double radius_;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> pictures_;
  std::optional<std::pair<int, int>> natural_;  // one picture's own width and height, once decoded
  bool decoded_ = false;
  async::Lifetime lifetime_;
};

// A GIF moving, decoded on a worker (a large one would hold the window up).
class GifView : public Gtk::Image {
 public:
  explicit GifView(const std::string& path) {
    get_style_context()->add_class("compose-gif");
    set_size_request(-1, 160);
    auto job = [path] {
      return std::shared_ptr<GdkPixbufAnimation>(gdk_pixbuf_animation_new_from_file(path.c_str(), nullptr),
                                                 [](GdkPixbufAnimation* a) {
                                                   if (a != nullptr) g_object_unref(a);
                                                 });
    };
    async::WorkerPool::shared().post(lifetime_.weak(), std::move(job), [this](std::shared_ptr<GdkPixbufAnimation> animation) {
      set_size_request(-1, -1);
      if (animation) {
        set(Glib::wrap(animation.get(), true));
      } else {
        set_from_icon_name(std::string(ulo::iconName(ulo::UloIcon::brokenImage)), Gtk::ICON_SIZE_DIALOG);
      }
      decoded_ = true;
    });
  }
  [[nodiscard]] bool decoded() const { return decoded_; }

 private:
  bool decoded_ = false;
  async::Lifetime lifetime_;
};

}  // namespace

ComposeVideo::ComposeVideo(std::unique_ptr<VideoController> controller) : controller_(std::move(controller)) {
  get_style_context()->add_class("compose-video");
  set_visible_window(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  frame_.unset_label();
  frame_.set_shadow_type(Gtk::SHADOW_NONE);
  layers_.add(frame_);
  progress_.set_halign(Gtk::ALIGN_CENTER);
  progress_.set_valign(Gtk::ALIGN_CENTER);
  progress_.set_size_request(32, 32);
  progress_.start();
  layers_.add_overlay(progress_);
  add(layers_);
  show_all();
  if (!controller_) return;  // no player on this system: the indicator stays
  listener_ = controller_->addListener([this] { update(); });
  // Opened paused on its first picture; a failure leaves the value uninitialised (and the indicator up).
  tasks_.fireAndForget(controller_->initialize());
}

ComposeVideo::~ComposeVideo() {
  tasks_.cancelAll();
  if (controller_) controller_->removeListener(listener_);
}

bool ComposeVideo::initialized() const { return controller_ && controller_->value().isInitialized; }
bool ComposeVideo::playing() const { return controller_ && controller_->value().isPlaying; }

double ComposeVideo::aspectRatio() const {
  if (!controller_) return 1.0;
  const VideoValue& v = controller_->value();
  return v.width > 0 && v.height > 0 ? static_cast<double>(v.width) / v.height : 1.0;
}

void ComposeVideo::update() {
  if (!initialized()) return;
  if (surface_ == nullptr) {
    surface_ = controller_->createSurface();
    if (surface_ != nullptr) {
      // The picture has a window of its own: its clicks come up to this box.
      surface_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
      frame_.add(*surface_);
      surface_->show();
    }
    progress_.stop();
    progress_.hide();
  }
  if (const double ratio = aspectRatio(); ratio != shownRatio_) {
    shownRatio_ = ratio;
    frame_.set(0.5f, 0.5f, static_cast<float>(ratio), false);
    queue_resize();
  }
}

Gtk::SizeRequestMode ComposeVideo::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void ComposeVideo::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 120;
  natural = 560;
}

void ComposeVideo::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  // As high as the width gives at the ratio, up to the height a single picture may take; a narrower
  // picture then stands centred in the frame.
  natural = std::min(kSingleMaxHeight, static_cast<int>(std::lround(width / shownRatio_)));
  minimum = natural;
}

void ComposeVideo::get_preferred_height_vfunc(int& minimum, int& natural) const {
  get_preferred_height_for_width_vfunc(560, minimum, natural);
}

bool ComposeVideo::on_button_press_event(GdkEventButton* event) {
  return event->button == GDK_BUTTON_PRIMARY && initialized();  // the release toggles; the card sees neither
}

bool ComposeVideo::on_button_release_event(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || !initialized()) return false;
  if (controller_->value().isPlaying) {
    controller_->pause();
  } else {
    controller_->play();
  }
  return true;
}

ComposeMedia::ComposeMedia(const ulo::ThemeData& theme, const ComposeState& state, std::function<void()> onRemove,
                           const VideoOpener& openVideo) {
  get_style_context()->add_class("compose-media");
  const double radius = ulo::UloShapeThemeExtension::shape(theme).radius();
  Gtk::Widget* body = nullptr;
  if (state.type == data::MediaType::video) {
    video_ = Gtk::manage(new ComposeVideo(openVideo ? openVideo(state.media->front().path) : nullptr));
    body = video_;
  } else if (state.type == data::MediaType::gif) {
    auto* gif = Gtk::manage(new GifView(state.media->front().path));
    ready_ = [gif] { return gif->decoded(); };
    body = gif;
  } else {
    auto* images = Gtk::manage(new ComposeImages(*state.media, radius));
    ready_ = [images] { return images->decoded(); };
    body = images;
    // One picture narrower than the card stands centred at its own width, its remove button on it.
    if (state.media->size() == 1) set_halign(Gtk::ALIGN_CENTER);
  }
  add(*body);
  remove_ = ulo::UloButton::card(theme, ulo::makeIcon(ulo::UloIcon::close, 16), "", std::move(onRemove), 6.0);
  ulo::nameControl(*remove_, S::current().remove());
  remove_->set_halign(Gtk::ALIGN_END);
  remove_->set_valign(Gtk::ALIGN_START);
  remove_->set_margin_top(8);
  remove_->set_margin_end(8);
  remove_->get_style_context()->add_class("compose-remove");
  add_overlay(*remove_);
  show_all();
}

}  // namespace murmel::compose
