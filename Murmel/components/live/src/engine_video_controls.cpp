#include "murmel/live/engine_video_controls.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "murmel/l10n/s.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/control_name.h"

namespace murmel::live {

using std::chrono::milliseconds;

namespace {

constexpr int kIconSize = 28;
constexpr int kBarHeight = 56;
constexpr int kSeekHeight = 20;       // the bar's reach for the pointer; the track is drawn in its middle
constexpr double kTrack = 3.2;        // the track's height
constexpr double kTrackHovered = 5.6;  // under the pointer
constexpr double kThumb = 12.8;       // the thumb's diameter
constexpr int kGradientRise = 40;     // how far above the seek bar the backdrop starts
constexpr int kSliderWidth = 52;

Gtk::Button* controlButton(ulo::UloIcon icon, const Glib::ustring& name, std::function<void()> onClick) {
  auto* button = Gtk::manage(new Gtk::Button());
  button->set_image(*ulo::makeIcon(icon, kIconSize));
  button->set_always_show_image(true);
  button->set_relief(Gtk::RELIEF_NONE);
  // A click leaves the keyboard where it was: Space and the arrows keep acting on the whole video.
  button->set_focus_on_click(false);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->get_style_context()->add_class("engine-controls-button");
  ulo::nameControl(*button, name);
  button->signal_clicked().connect(std::move(onClick));
  return button;
}

void setIcon(Gtk::Button& button, ulo::UloIcon icon) {
  button.set_image(*ulo::makeIcon(icon, kIconSize));
}

}  // namespace

std::string engineTimeText(milliseconds at) {
  const auto total = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(at).count());
  const auto hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  if (hours > 0) return fmt::format("{}:{:02}:{:02}", hours, minutes, seconds);
  return fmt::format("{:02}:{:02}", minutes, seconds);
}

EngineSeekBar::EngineSeekBar(std::function<void(milliseconds)> seek, std::function<void(int)> step)
    : seek_(std::move(seek)), step_(std::move(step)) {
  set_size_request(-1, kSeekHeight);
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::ENTER_NOTIFY_MASK |
             Gdk::LEAVE_NOTIFY_MASK | Gdk::KEY_PRESS_MASK);
  ulo::nameForScreenReader(*this, S::current().videoPosition());
}

void EngineSeekBar::setTimes(milliseconds position, milliseconds duration) {
  if (position == position_ && duration == duration_) return;
  position_ = position;
  duration_ = duration;
  queue_draw();
}

double EngineSeekBar::trackHeight() const { return hovered_ || dragging_ ? kTrackHovered : kTrack; }

double EngineSeekBar::fractionAt(double x) const {
  const double width = get_allocated_width();
  if (width <= 0) return 0;
  const double fraction = std::clamp(x / width, 0.0, 1.0);
  return get_direction() == Gtk::TEXT_DIR_RTL ? 1 - fraction : fraction;
}

bool EngineSeekBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double middle = get_allocated_height() / 2.0;
  const double track = trackHeight();
  double played = 0;
  if (dragging_) {
    played = dragFraction_;
  } else if (duration_.count() > 0) {
    played = std::clamp(static_cast<double>(position_.count()) / static_cast<double>(duration_.count()), 0.0, 1.0);
  }
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const auto span = [&](double from, double to) {
    if (to <= from) return;
    const double x0 = rtl ? width - to : from;
    cr->rectangle(x0, middle - track / 2, to - from, track);
    cr->fill();
  };
  if (has_visible_focus()) get_style_context()->render_focus(cr, 0, 0, width, get_allocated_height());
  // The track; no buffered part over it, since the player tells nothing of what it holds ahead.
  cr->set_source_rgba(1, 1, 1, 0.24);
  span(0, width);
  cr->set_source_rgb(1, 0, 0);
  span(0, width * played);
  const double thumbX = rtl ? width - width * played : width * played;
  cr->arc(std::clamp(thumbX, kThumb / 2, std::max(kThumb / 2, width - kThumb / 2)), middle, kThumb / 2, 0, 2 * M_PI);
  cr->fill();
  return true;
}

void EngineSeekBar::seekTo(double x) {
  dragFraction_ = fractionAt(x);
  queue_draw();
  if (duration_.count() <= 0) return;  // a live stream without a length has nowhere to go
  seek_(milliseconds(static_cast<std::int64_t>(std::llround(static_cast<double>(duration_.count()) * dragFraction_))));
}

bool EngineSeekBar::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return event->button == 1;
  dragging_ = true;
  seekTo(event->x);
  return true;
}

bool EngineSeekBar::on_motion_notify_event(GdkEventMotion* event) {
  if (dragging_) seekTo(event->x);
  return false;  // the controls watch every move of the pointer over them
}

bool EngineSeekBar::on_button_release_event(GdkEventButton* event) {
  if (!dragging_ || event->button != 1) return false;
  seekTo(event->x);
  dragging_ = false;
  queue_draw();
  return true;
}

bool EngineSeekBar::on_enter_notify_event(GdkEventCrossing*) {
  hovered_ = true;
  queue_draw();
  return false;
}

bool EngineSeekBar::on_leave_notify_event(GdkEventCrossing*) {
  hovered_ = false;
  queue_draw();
  return false;
}

bool EngineSeekBar::on_key_press_event(GdkEventKey* event) {
  if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != 0) {
    return Gtk::DrawingArea::on_key_press_event(event);
  }
  int step = 0;
  if (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left) step = -1;
  if (event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_KP_Right) step = 1;
  if (step == 0) return Gtk::DrawingArea::on_key_press_event(event);
  if (get_direction() == Gtk::TEXT_DIR_RTL) step = -step;
  step_(step);
  return true;
}

EngineVideoControls::EngineVideoControls(Gtk::Widget& view, std::shared_ptr<plugins::Player> player,
                                         std::function<void()> toggleFullScreen)
    : player_(std::move(player)),
      toggleFullScreen_(std::move(toggleFullScreen)),
      seek_([this](milliseconds at) { seekTo(at); }, [this](int step) { seekBy(step * kKeySeek); }) {
  get_style_context()->add_class("engine-controls");
  surface_.add(view);
  surface_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK);
  surface_.signal_button_press_event().connect([this](GdkEventButton* event) {
    onClick(event);
    return event->button == 1;
  });
  add(surface_);

  spinner_.get_style_context()->add_class("engine-controls-spinner");
  spinner_.set_size_request(36, 36);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  spinner_.set_no_show_all(true);
  add_overlay(spinner_);
  set_overlay_pass_through(spinner_, true);

  // The bar: play/pause, volume, the position, free space, full screen.
  play_ = controlButton(ulo::UloIcon::play, S::current().play(), [this] { togglePlayback(); });
  mute_ = controlButton(ulo::UloIcon::volumeHigh, S::current().mute(), [this] { toggleMute(); });
  fullScreen_ = controlButton(ulo::UloIcon::fullscreen, S::current().fullScreen(), [this] {
    if (toggleFullScreen_) toggleFullScreen_();
  });
  slider_.set_range(0, 1);
  slider_.set_increments(kVolumeStep, kVolumeStep * 2);
  slider_.set_value(volume_);
  slider_.set_draw_value(false);
  slider_.set_focus_on_click(false);
  slider_.set_size_request(kSliderWidth, -1);
  slider_.set_valign(Gtk::ALIGN_CENTER);
  slider_.get_style_context()->add_class("engine-controls-volume");
  ulo::nameControl(slider_, S::current().volume());
  slider_.signal_value_changed().connect([this] {
    if (std::abs(slider_.get_value() - volume()) < 1e-6) return;  // set from here, not by a person
    volume_ = slider_.get_value();
    muted_ = false;
    applyVolume();
  });
  // The slider stands beside the mute button whenever the controls show (one sliding out under the
  // pointer kept the empty width it had in the bar and could not be dragged).
  volumeRow_.pack_start(*mute_, Gtk::PACK_SHRINK);
  volumeRow_.pack_start(slider_, Gtk::PACK_SHRINK);
  time_.get_style_context()->add_class("engine-controls-time");
  time_.set_margin_start(8);
  bar_.set_size_request(-1, kBarHeight);
  bar_.pack_start(*play_, Gtk::PACK_SHRINK);
  bar_.pack_start(volumeRow_, Gtk::PACK_SHRINK);
  bar_.pack_start(time_, Gtk::PACK_SHRINK);
  bar_.pack_end(*fullScreen_, Gtk::PACK_SHRINK);
  bar_.set_margin_start(8);
  bar_.set_margin_end(8);
  seek_.set_margin_start(16);
  seek_.set_margin_end(16);
  column_.set_margin_top(kGradientRise);
  column_.pack_start(seek_, Gtk::PACK_SHRINK);
  column_.pack_start(bar_, Gtk::PACK_SHRINK);
  panel_.add(column_);
  panel_.set_valign(Gtk::ALIGN_END);
  panel_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK);
  panel_.set_app_paintable(true);
  panel_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        // The backdrop: transparent at its top, black at 60 % at the bottom edge.
        auto gradient = Cairo::LinearGradient::create(0, 0, 0, panel_.get_allocated_height());
        gradient->add_color_stop_rgba(0, 0, 0, 0, 0);
        gradient->add_color_stop_rgba(1, 0, 0, 0, 0.6);
        cr->set_source(gradient);
        cr->paint();
        return false;
      },
      false);
  // While hidden the panel takes the pointer itself, so that a click there reaches no hidden button.
  panel_.signal_button_press_event().connect([this](GdkEventButton* event) {
    if (shown_) return false;
    onClick(event);
    return event->button == 1;
  });
  // The keyboard reaching a control shows them all, for as long as the focus stays among them.
  panel_.signal_set_focus_child().connect([this](Gtk::Widget* child) {
    focusInside_ = child != nullptr;
    if (focusInside_) {
      hideTimer_.cancel();
      setShown(true);
    } else if (shown_) {
      armHide();
    }
  });
  add_overlay(panel_);

  // Every move of the pointer over the video and the controls, also those a control takes for itself.
  GtkEventController* motion = gtk_event_controller_motion_new(GTK_WIDGET(gobj()));
  gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
  auto* onMotion = +[](GtkEventControllerMotion*, double, double, gpointer self) {
    static_cast<EngineVideoControls*>(self)->reveal();
  };
  g_signal_connect(motion, "motion", G_CALLBACK(onMotion), this);
  g_object_set_data_full(G_OBJECT(gobj()), "engine-controls-motion", motion, g_object_unref);

  fade_.setWidget(&panel_);
  show_all();
  panel_.set_opacity(0);
  panel_.set_above_child(true);
  updateTimes();
  // Hidden when the video opens, the pointer's cursor with them once the windows exist.
  surface_.signal_realize().connect([this] { showCursor(shown_); }, true);
  panel_.signal_realize().connect([this] { showCursor(shown_); }, true);
}

void EngineVideoControls::onPlayerEvent(const plugins::PlayerEvent& event) {
  using Kind = plugins::PlayerEvent::Kind;
  switch (event.kind) {
    case Kind::opened:
    case Kind::position:
      position_ = event.position;
      duration_ = event.duration;
      // Moving on again after a stall: the picture plays.
      if (buffering_ && event.kind == Kind::position && position_ > bufferingFrom_) setBuffering(false);
      updateTimes();
      break;
    case Kind::playing:
    case Kind::paused:
    case Kind::completed:
      playing_ = event.kind == Kind::playing;
      position_ = event.position;
      duration_ = event.duration;
      setBuffering(false);
      updatePlayButton();
      updateTimes();
      break;
    case Kind::buffering:
      // A full cache is no stall.
      if (event.buffering < 1) {
        if (!buffering_) bufferingFrom_ = event.position;
        setBuffering(true);
      } else {
        setBuffering(false);
      }
      break;
    case Kind::error:
      playing_ = false;
      setBuffering(false);
      updatePlayButton();
      break;
    case Kind::videoSize:
      break;
  }
}

void EngineVideoControls::setBuffering(bool buffering) {
  if (buffering_ == buffering) return;
  buffering_ = buffering;
  spinner_.set_visible(buffering);
  buffering ? spinner_.start() : spinner_.stop();
}

void EngineVideoControls::updatePlayButton() {
  // The icon says what a click does.
  setIcon(*play_, playing_ ? ulo::UloIcon::pause : ulo::UloIcon::play);
  ulo::nameControl(*play_, playing_ ? S::current().pause() : S::current().play());
}

void EngineVideoControls::updateMuteButton() {
  const bool silent = volume() <= 0;
  setIcon(*mute_, silent ? ulo::UloIcon::volumeMuted : ulo::UloIcon::volumeHigh);
  ulo::nameControl(*mute_, silent ? S::current().unmute() : S::current().mute());
}

void EngineVideoControls::updateTimes() {
  // A live stream without a length shows where it is and a zero length.
  time_.set_text(engineTimeText(position_) + " / " + engineTimeText(duration_));
  seek_.setTimes(position_, duration_);
}

void EngineVideoControls::togglePlayback() {
  if (!player_) return;
  playing_ ? player_->pause() : player_->play();
}

void EngineVideoControls::seekTo(milliseconds at) {
  if (!player_) return;
  if (duration_.count() > 0) at = std::min(at, duration_);
  at = std::max(at, milliseconds(0));
  player_->seek(at);
}

void EngineVideoControls::seekBy(milliseconds by) { seekTo(position_ + by); }

void EngineVideoControls::applyVolume() {
  if (player_) player_->setVolume(volume());
  if (std::abs(slider_.get_value() - volume()) > 1e-6) slider_.set_value(volume());
  updateMuteButton();
}

void EngineVideoControls::changeVolume(double by) {
  volume_ = std::clamp(volume() + by, 0.0, 1.0);
  muted_ = false;
  applyVolume();
}

void EngineVideoControls::toggleMute() {
  if (volume() > 0) {
    muted_ = true;
  } else {
    muted_ = false;
    if (volume_ <= 0) volume_ = 1.0;  // unmuting a slider at nothing brings the sound back whole
  }
  applyVolume();
}

void EngineVideoControls::setFullScreen(bool fullScreen) {
  setIcon(*fullScreen_, fullScreen ? ulo::UloIcon::leaveFullscreen : ulo::UloIcon::fullscreen);
}

void EngineVideoControls::reveal() {
  setShown(true);
  if (!focusInside_) armHide();
}

void EngineVideoControls::armHide() {
  hideTimer_ = async::defaultClock().schedule(kHideAfter, [this] {
    if (focusInside_) return;
    setShown(false);
  });
}

double EngineVideoControls::shownOpacity() const { return panel_.get_opacity(); }

void EngineVideoControls::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  panel_.set_above_child(!shown);
  showCursor(shown);
  const double target = shown ? 1.0 : 0.0;
  fade_.run(panel_.get_opacity(), target, kFade, [this](double value) { panel_.set_opacity(value); });
}

void EngineVideoControls::showCursor(bool shown) {
  // Over the video the pointer goes with the controls, as a player's does.
  for (Gtk::Widget* widget : {static_cast<Gtk::Widget*>(&surface_), static_cast<Gtk::Widget*>(&panel_)}) {
    auto window = widget->get_window();
    if (!window) continue;
    if (shown) {
      window->set_cursor();
    } else {
      window->set_cursor(Gdk::Cursor::create(widget->get_display(), Gdk::BLANK_CURSOR));
    }
  }
}

void EngineVideoControls::onClick(GdkEventButton* event) {
  if (event->button != 1) return;
  if (event->type != GDK_BUTTON_PRESS) {
    // The second press of a double click toggles full screen; neither it nor a third is a click of its own.
    clickTimer_.cancel();
    if (event->type == GDK_2BUTTON_PRESS && toggleFullScreen_) toggleFullScreen_();
    return;
  }
  // A second click within the desktop's double-click time makes the pair a double click.
  const int doubleClick = Gtk::Settings::get_default()->property_gtk_double_click_time().get_value();
  clickTimer_ = async::defaultClock().schedule(milliseconds(doubleClick), [this] { togglePlayback(); });
}

}  // namespace murmel::live
