/*
 * Builds the widgets that media views share: badges, buttons, a mark that pops and fades, a
 * wrapper that slides its child in and out, a picture that covers its box, and a layer that fills
 * the window. The animated widgets keep their progress as state that drawing and allocation read,
 * so a frame changes that state and then queues a redraw or a new allocation. Pictures are decoded
 * for the size of their box, so a load may wait for the first allocation, and its result arrives
 * later through callbacks that drop stale answers.
 */
#include "murmel/video_player/media_views.h"

#include <gdkmm/frameclock.h>
#include <gdkmm/general.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>

#include "murmel/async/worker_pool.h"
#include "murmel/misc/text_helpers.h"
#include "ulo/theme/animation_theme.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/screen_reader_control.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {

namespace {

// The video chrome is white on black whatever the theme: it lies over moving pictures.
constexpr const char* kMediaCss = R"css(
.video-surface, .media-gallery { background-color: #000000; }
.media-picture { background-color: alpha(#808080, 0.25); }
.media-badge { background-color: rgba(0, 0, 0, 0.45); border-radius: 999px; padding: 12px; }
.media-badge.compact { padding: 8px; }
.media-badge image, .media-badge spinner { color: #ffffff; }
.media-duration { background-color: rgba(0, 0, 0, 0.45); color: rgba(255, 255, 255, 0.8); }
.video-controls { background-image: linear-gradient(to top, rgba(0, 0, 0, 0.45), rgba(0, 0, 0, 0)); }
.video-controls label { color: #ffffff; }
button.media-button { color: #ffffff; background: none; border: none; box-shadow: none;
  min-height: 0; min-width: 0; -gtk-icon-shadow: 0 1px 2px rgba(0, 0, 0, 0.6); }
button.media-button:not(.video-bar-button) { padding: 6px; }
button.media-button:hover { background-color: rgba(255, 255, 255, 0.15); }
button.media-button:not(.retweet):not(.favorite) image { color: #ffffff; }
.media-gallery-top { padding: 8px 8px 0 8px; }
.media-gallery-bottom { padding: 0 8px; }
.media-gallery-top { background-image: linear-gradient(to bottom, rgba(0, 0, 0, 0.87), rgba(0, 0, 0, 0)); }
.media-gallery-bottom { background-image: linear-gradient(to top, rgba(0, 0, 0, 0.87), rgba(0, 0, 0, 0)); }
button.media-button:not(.retweet):not(.favorite) label { color: #ffffff; }
button.media-button.retweet label, button.media-button.favorite label { font-weight: 700; }
.media-fullscreen-fill { background-color: rgba(0, 0, 0, 0.87); }
.media-full-window { background: none; border: none; box-shadow: none; padding: 0; margin: 0; border-radius: 0; }
)css";

}  // namespace

void installMediaStyles() {
  ulo::installUloIcons();  // the media icons are table names (media_views.h)
  // The style provider is screen-wide, so one registration serves all widgets; without the flag
  // each new badge or button would add another copy.
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kMediaCss);
  // One step above the application priority, so these rules win over a sheet registered at that
  // priority.
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

// An empty icon name asks for a running spinner instead of an image. The badge is a managed
// widget, so the container it is added to takes over its lifetime.
Gtk::Widget* makeMediaBadge(const std::string& icon, bool compact) {
  installMediaStyles();
  auto* box = Gtk::manage(new Gtk::Box());
  box->get_style_context()->add_class("media-badge");
  if (compact) box->get_style_context()->add_class("compact");
  const int side = compact ? kCompactBadgeIconSide : kBadgeIconSide;
  if (icon.empty()) {
    auto* spinner = Gtk::manage(new Gtk::Spinner());
    spinner->set_size_request(side, side);
    spinner->start();
    box->add(*spinner);
  } else {
    auto* image = Gtk::manage(new Gtk::Image());
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    image->set_pixel_size(side);
    box->add(*image);
  }
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->show_all();
  return box;
}

Gtk::Button* makeMediaButton(const std::string& icon, const std::string& name, std::function<void()> onClicked) {
  installMediaStyles();
  auto* button = Gtk::manage(new Gtk::Button());
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  button->set_relief(Gtk::RELIEF_NONE);
  ulo::nameControl(*button, name);
  button->get_style_context()->add_class("media-button");
  // A mouse click leaves the keyboard focus where it was.
  button->set_focus_on_click(false);
  button->signal_clicked().connect(std::move(onClicked));
  return button;
}

// The mark grows while it fades: t = 0 gives scale 0.8 and opacity 1, t = 1 gives scale 1.2 and
// opacity 0.
PoppingMark::Pose PoppingMark::poseAt(double t) {
  return {0.8 + 0.4 * ulo::transform(ulo::Curve::easeOutCubic, t), 1 - ulo::transform(ulo::Curve::easeInOut, t)};
}

// The mark is kept by reference and is used for measuring and drawing, so it has to live as long
// as this box.
PoppingMark::PoppingMark(Gtk::Widget& mark, std::function<void()> onGone) : mark_(mark), onGone_(std::move(onGone)) {
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  pack_start(mark_, Gtk::PACK_SHRINK);
  set_opacity(pose_.opacity);
}

void PoppingMark::on_map() {
  Gtk::Box::on_map();
  // A widget is mapped again each time it comes back into view; the flag keeps the pop to a single
  // run.
  if (started_) return;
  started_ = true;
  // From the next turn of the loop: `onGone` may run at once (animations off), and its owner is still
  // placing the mark now.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &PoppingMark::start));
}

// Moves onGone_ into the animation, so a second call would have no callback to pass on; started_
// prevents one.
void PoppingMark::start() {
  // Steps along the elapsed share; each part of the pose takes its own curve.
  pop_.run(0, 1, kDuration, [this](double t) {
    pose_ = poseAt(t);
    set_opacity(pose_.opacity);
    queue_draw();
  }, std::move(onGone_), [](double t) { return t; });
}

void PoppingMark::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int m = 0, n = 0;
  mark_.get_preferred_width(m, n);
  // Reserves room for the largest scale, so the last frames are not cut off: a mark 96 pixels wide
  // asks for ceil(96 * 1.2) = 116.
  minimum = natural = static_cast<int>(std::ceil(n * poseAt(1).scale));
}

void PoppingMark::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int m = 0, n = 0;
  mark_.get_preferred_height(m, n);
  minimum = natural = static_cast<int>(std::ceil(n * poseAt(1).scale));
}

void PoppingMark::on_size_allocate(Gtk::Allocation& allocation) {
  // The base class is not called, since it would lay the mark out as an ordinary box child. The
  // mark gets its natural size in the middle instead: 96 pixels in a box of 116 start 10 pixels
  // in. The box has no window of its own, so its own x and y have to be added.
  set_allocation(allocation);
  int m = 0, width = 0, height = 0;
  mark_.get_preferred_width(m, width);
  mark_.get_preferred_height(m, height);
  Gtk::Allocation inner(allocation.get_x() + (allocation.get_width() - width) / 2,
                        allocation.get_y() + (allocation.get_height() - height) / 2, width, height);
  mark_.size_allocate(inner);
}

bool PoppingMark::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Moving the origin to the centre before scaling, and back afterwards, makes the mark grow
  // evenly on all sides instead of away from the top left corner. Scaling happens only while
  // drawing, so no new layout is needed per frame.
  const double cx = get_allocated_width() / 2.0, cy = get_allocated_height() / 2.0;
  cr->save();
  cr->translate(cx, cy);
  cr->scale(pose_.scale, pose_.scale);
  cr->translate(-cx, -cy);
  propagate_draw(mark_, cr);
  cr->restore();
  return true;
}

// The shift is a share of the box height and shrinks to 0 at t = 1. With hiddenShift 1 and a
// height of 60, the child starts 60 pixels lower and is 30 pixels lower when the slide curve
// reaches 0.5. Without a fade curve the opacity stays 1.
SlideFade::Pose SlideFade::poseAt(const Motion& motion, double t) {
  return {motion.hiddenShift * (1 - ulo::transform(motion.slide, t)),
          motion.fade ? ulo::transform(*motion.fade, t) : 1.0};
}

// Progress starts at the end that matches `shown`, so the first layout is already settled and
// nothing animates.
SlideFade::SlideFade(Gtk::Widget& child, Motion motion, bool shown)
    : motion_(motion), shown_(shown), t_(shown ? 1 : 0) {
  // Its own window clips the child where it slides beyond the box; nothing of the box is painted.
  set_visible_window(true);
  set_app_paintable(true);
  add(child);
  apply();
}

SlideFade::~SlideFade() { stopTicking(); }

// Changes the target but keeps the progress, so a reversal halfway runs back from where the child
// is. The new callback replaces one still waiting, which then does not run.
void SlideFade::setShown(bool shown, std::function<void()> onSettled) {
  shown_ = shown;
  onSettled_ = std::move(onSettled);
  takePointer();
  // Exact comparison works because step() clamps progress to exactly 0 or 1. When already there,
  // the callback runs before this call returns.
  if (t_ == (shown_ ? 1.0 : 0.0)) return settle();
  if (!ulo::animationsEnabled() || motion_.duration.count() <= 0) {
    t_ = shown_ ? 1 : 0;
    apply();
    return settle();
  }
  startTicking();
}

// The callback is taken out of the member before it is called, so it may call setShown() and leave
// a new one there.
void SlideFade::settle() {
  stopTicking();
  if (auto done = std::move(onSettled_)) done();
}

// The window exists only from here on; a setShown() made earlier had no input shape to change, so
// it is applied now.
void SlideFade::on_realize() {
  Gtk::EventBox::on_realize();
  takePointer();
}

void SlideFade::takePointer() {
  // An empty input shape lets the pointer through this window and the windows of its children.
  if (Glib::RefPtr<Gdk::Window> window = get_window()) {
    // A null region removes the shape, so the whole window takes input again.
    window->input_shape_combine_region(shown_ ? Cairo::RefPtr<Cairo::Region>() : Cairo::Region::create(), 0, 0);
    window->set_pass_through(!shown_);
  }
}

void SlideFade::on_map() {
  Gtk::EventBox::on_map();
  // startTicking() does nothing while unmapped, so a change asked for in that time begins here,
  // from the progress held.
  if (t_ != (shown_ ? 1.0 : 0.0) && ulo::animationsEnabled()) startTicking();
}

void SlideFade::startTicking() {
  if (tick_ != 0 || !get_mapped()) return;  // mapping starts it
  // Forgets the last frame of an earlier run; otherwise the pause since then would count as
  // elapsed time and the child would jump.
  lastFrameUs_ = -1;
  tick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    if (step(clock->get_frame_time())) return true;
    // Cleared before settle(), so that stopTicking() does not remove the callback that is running;
    // returning false ends it. If the settled callback starts a new animation, that one gets its
    // own id.
    tick_ = 0;
    settle();
    return false;
  });
}

void SlideFade::stopTicking() {
  if (tick_ != 0) remove_tick_callback(tick_);
  tick_ = 0;
}

bool SlideFade::step(gint64 frameUs) {
  // The first frame only sets the time the next ones count from.
  const double elapsed = lastFrameUs_ < 0 ? 0.0 : static_cast<double>(frameUs - lastFrameUs_);
  lastFrameUs_ = frameUs;
  // With a duration of 200 ms and frames 16 ms apart, each frame adds 16000 / 200000 = 0.08. The
  // divisor is above zero, because setShown() jumps straight to the end for durations of zero or
  // less.
  const double share = elapsed / static_cast<double>(std::chrono::microseconds(motion_.duration).count());
  t_ = shown_ ? std::min(1.0, t_ + share) : std::max(0.0, t_ - share);
  apply();
  if (onStep_) onStep_(t_);
  return t_ != (shown_ ? 1.0 : 0.0);
}

void SlideFade::apply() {
  set_opacity(poseAt(motion_, t_).opacity);
  // Out of sight all the way, the child is unmapped: neither the pointer nor the keyboard's focus lands
  // on what cannot be seen.
  if (Gtk::Widget* child = get_child()) child->set_child_visible(t_ > 0);
  // The shift takes effect in on_size_allocate(), so a redraw alone would leave the child where it
  // was.
  queue_allocate();
}

void SlideFade::on_size_allocate(Gtk::Allocation& allocation) {
  // The base places the box's window and its child at rest; the child is then placed again with
  // the shift. It keeps the full size of the box, so it slides out of the window rather than
  // shrinking.
  Gtk::EventBox::on_size_allocate(allocation);
  if (Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
    // Children of a windowed box are placed in its own window.
    const double shift = poseAt(motion_, t_).shift * allocation.get_height();
    Gtk::Allocation moved(0, static_cast<int>(std::lround(shift)), allocation.get_width(), allocation.get_height());
    child->size_allocate(moved);
  }
}

CoverPicture::CoverPicture() {
  installMediaStyles();
  get_style_context()->add_class("media-picture");
}

void CoverPicture::setPicture(Glib::RefPtr<Gdk::Pixbuf> picture) {
  picture_ = std::move(picture);
  queue_draw();
}

bool isLocalPicture(const std::string& url) { return url.rfind("file://", 0) == 0 || url.rfind('/', 0) == 0; }

// Starts over for a new address. The old picture stays on screen until the new one is decoded, and
// an empty address leaves it there.
void CoverPicture::load(ulo::ImageLoader* pictures, const std::string& url) {
  pictures_ = pictures;
  url_ = url;
  // Makes the results of decodes begun for the earlier address stale. Zeroing the decoded size
  // below forces a new decode even when the box has not changed.
  ++loads_;
  loadedWidth_ = loadedHeight_ = 0;
  state_ = url.empty() ? State::empty : State::loading;
  // A widget that has had no allocation yet reports a size of 1 by 1; the decode then waits for
  // on_size_allocate().
  if (get_allocated_width() > 1 && get_allocated_height() > 1) {
    start(get_allocated_width() * get_scale_factor(), get_allocated_height() * get_scale_factor());
  }
}

void CoverPicture::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // Decodes in device pixels: a box of 300 by 200 at scale factor 2 asks for 600 by 400, which
  // keeps the picture sharp.
  start(allocation.get_width() * get_scale_factor(), allocation.get_height() * get_scale_factor());
}

void CoverPicture::start(int width, int height) {
  // Only a larger box, or one of another shape, needs a new decode; a smaller one scales the picture down
  // while drawing.
  if (url_.empty() || state_ == State::refused || width <= 1 || height <= 1) return;
  if (loadedWidth_ > 0 && ulo::decodeServes(loadedWidth_, loadedHeight_, width, height)) return;
  // Recorded before the decode finishes, so further allocations of the same size do not queue it
  // again.
  loadedWidth_ = width;
  loadedHeight_ = height;
  // The callbacks below hold a bare `this`; this token tells them whether the widget still exists.
  std::weak_ptr<bool> alive = alive_;
  // Decodes finish in any order: one for an earlier address, or for an earlier box than the picture
  // shown (a blurry preview of it), is dropped.
  const auto current = [this, load = loads_, request = ++requests_] {
    // Say requests 1 and 2 are for the same address. If 2 finishes first, shownRequest_ is 2 and
    // the late 1 is dropped; if 1 finishes first, it is shown until 2 replaces it.
    return load == loads_ && request > shownRequest_;
  };
  const auto shown = [this, current, request = requests_](Glib::RefPtr<Gdk::Pixbuf> picture) {
    if (!current()) return;
    shownRequest_ = request;
    state_ = State::shown;
    setPicture(std::move(picture));
  };
  // A failed decode for a larger box keeps the picture already held. Where there is none, the
  // refused state stops start() from trying again at every allocation, until load() resets it.
  const auto refused = [this, current](std::exception_ptr) {
    if (!current()) return;
    // An unreadable or refused picture leaves the plain box.
    if (!picture_) state_ = State::refused;
    queue_draw();
  };
  if (isLocalPicture(url_)) {
    const std::string path = url_.rfind("file://", 0) == 0 ? url_.substr(7) : url_;
    // Captures copies only, so the job does not touch the widget while it runs in the pool.
    auto job = [path, width, height] {
      std::optional<std::string> bytes = ulo::readPictureFile(path);
      if (!bytes) throw ulo::ImageLoadError("not a picture file: " + path);
      return ulo::decodePicture(*bytes, width, height);
    };
    async::WorkerPool::shared().post(alive, std::move(job), shown, refused);
    return;
  }
  // Only local pictures can do without a loader; any other address counts as refused.
  if (pictures_ == nullptr) {
    refused(nullptr);
    return;
  }
  async::start(pictures_->load(url_, width, height),
               std::function<void(async::Outcome<Glib::RefPtr<Gdk::Pixbuf>>)>(
                   [alive, shown, refused](async::Outcome<Glib::RefPtr<Gdk::Pixbuf>> outcome) {
                     // Has to come first, since both callbacks read members of the widget.
                     if (alive.expired()) return;
                     if (outcome.ok()) {
                       shown(outcome.value());
                     } else {
                       refused(outcome.error());
                     }
                   }));
}

bool CoverPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  get_style_context()->render_background(cr, 0, 0, width, height);
  if (!picture_) return true;
  // The larger ratio covers the box and lets the rest hang over. A picture of 400 by 300 in a box
  // of 200 by 200 takes max(0.5, 0.667), is drawn about 267 wide, and starts 33 pixels left of the
  // box.
  const double scale = std::max(width / picture_->get_width(), height / picture_->get_height());
  cr->save();
  cr->translate((width - picture_->get_width() * scale) / 2, (height - picture_->get_height() * scale) / 2);
  cr->scale(scale, scale);
  Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
  cr->paint();
  cr->restore();
  return true;
}

MediaThumbnail::MediaThumbnail(ulo::ImageLoader* pictures, const std::string& picture, Badge badge,
                               std::optional<std::chrono::milliseconds> duration, bool compact, Gtk::Widget* still)
    : Glib::ObjectBase("MurmelMediaThumbnail"),
      Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::container)),
      badge_(badge) {
  installMediaStyles();
  // A still from the caller takes the picture's place, and the address is then not loaded.
  if (still != nullptr) {
    overlay_.add(*still);
  } else {
    picture_.load(pictures, picture);
    overlay_.add(picture_);
  }
  switch (badge) {
    case Badge::play:
      overlay_.add_overlay(*makeMediaBadge(media_icons::play, compact));
      break;
    case Badge::spinner:
      overlay_.add_overlay(*makeMediaBadge("", compact));
      break;
    case Badge::gif:
      overlay_.add_overlay(*makeMediaBadge(media_icons::gif, compact));
      break;
    case Badge::none:
      break;
  }
  if (duration) {
    auto* label = Gtk::manage(new Gtk::Label(prettyPrintDuration(*duration)));
    label->get_style_context()->add_class("media-duration");
    label->get_style_context()->add_class("body-large");
    label->set_halign(Gtk::ALIGN_START);
    label->set_valign(Gtk::ALIGN_END);
    overlay_.add_overlay(*label);
  }
  add(overlay_);
  show_all();
}

// The search begins with the widget itself and ends at the nearest host. The result is null when
// the widget is not, or not yet, inside one.
OverlayHost* overlayHostOf(Gtk::Widget& widget) {
  for (Gtk::Widget* w = &widget; w != nullptr; w = w->get_parent()) {
    if (auto* host = dynamic_cast<OverlayHost*>(w)) return host;
  }
  return nullptr;
}

// The page has no parent until the host has placed it, so the restyling has to follow
// pushDialog().
std::shared_ptr<DialogRoute> pushFullWindow(OverlayHost& host, Gtk::Widget& page, bool fadeIn) {
  DialogOptions options;
  options.kind = DialogKind::heroDialog;
  options.barrierDismissible = false;
  options.fade = std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationTheme{}.short_);
  options.fadeIn = fadeIn;
  auto route = host.pushDialog(page, options);
  // The host frames dialogs as centred cards; this layer fills the window instead.
  if (auto* padding = page.get_parent()) {
    // Relies on the host nesting the page in a padded container inside a frame. Each level is
    // tested, so with another nesting the missing parts are skipped.
    if (auto* box = dynamic_cast<Gtk::Container*>(padding)) box->set_border_width(0);
    if (auto* frame = padding->get_parent()) {
      frame->set_halign(Gtk::ALIGN_FILL);
      frame->set_valign(Gtk::ALIGN_FILL);
      frame->set_margin_start(0);
      frame->set_margin_end(0);
      frame->set_margin_top(0);
      frame->set_margin_bottom(0);
      frame->get_style_context()->remove_class("dialog");
      frame->get_style_context()->remove_class("background");
      frame->get_style_context()->add_class("media-full-window");
    }
  }
  return route;
}

}  // namespace murmel
