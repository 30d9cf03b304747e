/*
 * Draws the sign-in pictures from a resource bundle and animates widgets by scaling or shifting
 * how they are painted. TransformBin holds the scale, the shift and a single frame callback;
 * ScaleIn and SlideAway feed it through animate, which calls a step function with progress up to
 * 1. The sign-in buttons sit in a ScaleIn, and their look comes from the style sheet that
 * installLoginStyle adds to the screen.
 */
#include "murmel/login/login_widgets.h"

#include <gdkmm/frameclock.h>
#include <gio/gio.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <librsvg/rsvg.h>

#include <cmath>

#include "murmel/l10n/s.h"

// The bundle of the sign-in pictures (generated). Asked for by name: a bundle that only registers itself
// when loaded is left out by the linker of a program that links this library statically.
extern "C" GResource* login_assets_get_resource(void);

namespace murmel {
namespace {

constexpr const char* kResourceRoot = "/org/murmel/assets/";

// With no settings object to ask, animations count as enabled.
bool animationsEnabled() {
  auto settings = Gtk::Settings::get_default();
  return !settings || settings->property_gtk_enable_animations().get_value();
}

constexpr const char* kLoginCss = R"css(
button.login-button { padding: 9px 28px; min-width: 180px; font-weight: 600; }
.cookie-field { border: 1px solid alpha(currentColor, 0.25); border-radius: 12px; padding: 14px 0; }
.cookie-field textview, .cookie-field textview text, .cookie-field scrolledwindow {
  background-color: transparent; background-image: none; }
.cookie-help .photo-gallery { background-color: #000000; }
.account-row { border-radius: 10px; }
)css";

}  // namespace

// Can be called again: a call made before there is a default screen does nothing and leaves the
// flag unset, so a later one can still install the sheet.
void installLoginStyle() {
  static bool installed = false;
  auto screen = Gdk::Screen::get_default();
  if (installed || !screen) return;
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kLoginCss);
  // Above the theme's sheet, which styles every button.
  Gtk::StyleContext::add_provider_for_screen(screen, css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  installed = true;
}

// Overshoots and swings back around 1: t = 0.1 gives 1, t = 0.2 gives 1.25 and t = 0.4 gives about
// 0.94. At t = 1 the formula alone would give about 1.001, so the end is pinned to exactly 1, the
// scale at which on_draw skips scaling.
double elasticOut(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr double period = 0.4;
  return std::pow(2.0, -10.0 * t) * std::sin((t - period / 4.0) * (2.0 * M_PI) / period) + 1.0;
}

double easeInCubic(double t) { return t * t * t; }

SvgPicture::SvgPicture(const std::string& resource, int width, int height)
    : SvgPicture(login_assets_get_resource(), kResourceRoot + resource, width, height) {}

// A picture that can't be found or parsed leaves no handle, and on_draw then paints nothing while
// the widget keeps its requested size. The parser runs only after a successful lookup, so error is
// still null when it is passed on.
SvgPicture::SvgPicture(GResource* bundle, const std::string& path, int width, int height) {
  set_size_request(width, height);
  GError* error = nullptr;
  GBytes* bytes = g_resource_lookup_data(bundle, path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (bytes != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
    handle_ = rsvg_handle_new_from_data(data, size, &error);
    g_bytes_unref(bytes);
  }
  if (error != nullptr) g_error_free(error);
}

SvgPicture::~SvgPicture() {
  if (handle_ != nullptr) g_object_unref(handle_);
}

bool SvgPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (handle_ == nullptr) return false;
  // The drawing is fitted to the space the widget was given, which may be larger than the size it
  // requested.
  const RsvgRectangle viewport{0, 0, static_cast<double>(get_allocated_width()),
                               static_cast<double>(get_allocated_height())};
  rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), cr->cobj(), &viewport, nullptr);
  return false;
}

TransformBin::TransformBin() { set_visible_window(false); }

void TransformBin::setScale(double scale) {
  scale_ = scale;
  queue_draw();
}

void TransformBin::setShift(double fraction) {
  shift_ = fraction;
  queue_draw();
}

// Changes only the painting; the allocation stays as it was. A shift of 0.5 on a height of 600
// paints the child 300 higher, and the scale works around the centre. Scale 0 returns early, since
// Cairo can't invert a zero scale and would put the context into an error state.
bool TransformBin::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (scale_ <= 0) return false;
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  cr->save();
  cr->translate(0, -shift_ * h);
  if (scale_ != 1) {
    cr->translate(w / 2, h / 2);
    cr->scale(scale_, scale_);
    cr->translate(-w / 2, -h / 2);
  }
  const bool handled = Gtk::EventBox::on_draw(cr);
  cr->restore();
  return handled;
}

// Runs one animation at a time: a new one replaces the one under way. Without animations, or with
// no duration, step gets 1.0 at once, so the end position is still reached.
void TransformBin::animate(std::chrono::milliseconds duration, std::function<void(double)> step) {
  if (tick_ != 0) remove_tick_callback(tick_);
  tick_ = 0;
  if (!animationsEnabled() || duration.count() <= 0) {
    step(1.0);
    return;
  }
  auto start = std::make_shared<gint64>(-1);
  tick_ = add_tick_callback([this, start, duration, step](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const gint64 now = clock->get_frame_time();
    if (*start < 0) *start = now;
    // Frame time is in microseconds, hence the factor 1000: 150000 after the start of a 300 ms
    // animation, t is 0.5. The first frame sets the start and so gives t = 0.
    const double t = std::min(1.0, static_cast<double>(now - *start) / (duration.count() * 1000.0));
    step(t);
    if (t < 1.0) return true;
    // Returning false makes GTK drop the callback, so the id is cleared here and the next animate
    // won't remove it a second time.
    tick_ = 0;
    return false;
  });
}

ScaleIn::ScaleIn(std::chrono::milliseconds delay, std::chrono::milliseconds duration, async::Clock& clock) {
  if (!animationsEnabled()) return;  // shown as it ends
  // Scale 0 keeps the child unpainted through the delay, until the first step of the animation.
  setScale(0);
  timer_ = clock.schedule(delay, [this, duration] {
    animate(duration, [this](double t) { setScale(elasticOut(t)); });
  });
}

SlideAway::SlideAway(Gtk::Widget& child, std::chrono::milliseconds duration) : duration_(duration) { add(child); }

void SlideAway::setAway(bool away) {
  if (away == away_) return;
  away_ = away;
  // Starting from the present shift lets a reversal go on without a jump: turned back at half
  // time, when the eased shift is 0.125, it runs from 0.125 to 0.
  const double from = shift();
  const double to = away ? 1.0 : 0.0;
  animate(duration_, [this, from, to](double t) { setShift(from + (to - from) * easeInCubic(t)); });
}

LoginButton::LoginButton(std::function<void()> onPressed) : ScaleIn(kDelay, kDuration) {
  add(button_);
  button_.set_label(S().loginWithTwitter());
  button_.get_style_context()->add_class("elevated");
  button_.get_style_context()->add_class("login-button");
  button_.set_halign(Gtk::ALIGN_CENTER);
  button_.signal_clicked().connect(std::move(onPressed));
  set_halign(Gtk::ALIGN_CENTER);
  show_all();
}

Gtk::Widget* makeCookieLoginButton(std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<Gtk::Button>("Twitter Cookies Login");
  button->get_style_context()->add_class("elevated");
  button->get_style_context()->add_class("login-button");
  button->signal_clicked().connect(std::move(onPressed));
  auto* scaled = Gtk::make_managed<ScaleIn>(std::chrono::seconds(1), std::chrono::seconds(1));
  scaled->add(*button);
  scaled->set_halign(Gtk::ALIGN_CENTER);
  scaled->show_all();
  return scaled;
}

}  // namespace murmel
