/*
 * Draws the controls laid over a playing video or GIF and turns clicks, drags and keys into calls
 * on the VideoPlayerNotifier. State comes back the other way: the owner passes each new
 * VideoPlayerData to update(), which compares it with the copy in data_ to decide which icons,
 * marks and controls change. The progress bar listens to the notifier itself and reads the
 * controller whenever it draws. Timers tell single from double clicks, hide the controls and delay
 * the spinner. The bar also has an accessible type of its own, so that a screen reader gets a
 * slider.
 */
#include "murmel/video_player/video_overlay.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "murmel/misc/text_helpers.h"
#include "murmel/l10n/s.h"
#include "murmel/video_player/media_views.h"
#include "ulo/routes/animated_opacity.h"
#include "ulo/theme/animation_theme.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {

using std::chrono::milliseconds;

namespace {

// The bar's accessible: a slider whose value is the position, in seconds of the video's length.
VideoProgressBar* barOf(AtkValue* value) {
  // The widget is null once the bar is gone while a screen reader still holds its accessible; the
  // callbacks below then answer with zero or an empty text.
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
  return widget != nullptr
             ? dynamic_cast<VideoProgressBar*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)))
             : nullptr;
}

void setDouble(GValue* out, double v) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, v);
}

void barCurrent(AtkValue* value, GValue* out) {
  VideoProgressBar* bar = barOf(value);
  setDouble(out, bar != nullptr ? bar->position() : 0.0);
}
void barMinimum(AtkValue*, GValue* out) { setDouble(out, 0.0); }
void barMaximum(AtkValue* value, GValue* out) {
  VideoProgressBar* bar = barOf(value);
  setDouble(out, bar != nullptr ? bar->length() : 0.0);
}

// Gives the position both as a number and as text, the position and the length as
// prettyPrintDuration writes them. The text is optional for the caller, who owns the copy;
// g_strdup is needed because the joined string dies at the end of the statement.
void barValueAndText(AtkValue* value, gdouble* current, gchar** text) {
  VideoProgressBar* bar = barOf(value);
  *current = bar != nullptr ? bar->position() : 0.0;
  if (text != nullptr) {
    const auto at = [](double s) { return prettyPrintDuration(milliseconds(static_cast<std::int64_t>(s * 1000))); };
    *text = g_strdup(bar != nullptr ? (at(bar->position()) + " / " + at(bar->length())).c_str() : "");
  }
}

// The caller owns the new range. Its upper end is 0 until the video is initialized, then the
// length in seconds.
AtkRange* barRange(AtkValue* value) {
  VideoProgressBar* bar = barOf(value);
  return atk_range_new(0.0, bar != nullptr ? bar->length() : 0.0, nullptr);
}

void barValueInterfaceInit(gpointer iface, gpointer) {
  auto* v = static_cast<AtkValueIface*>(iface);
  v->get_current_value = barCurrent;
  v->get_minimum_value = barMinimum;
  v->get_maximum_value = barMaximum;
  v->get_value_and_text = barValueAndText;
  v->get_range = barRange;
}

// Set in barAccessibleClassInit, before any instance exists, so that barInitialize can chain up to
// the widget accessible it extends.
AtkObjectClass* barParentClass = nullptr;

void barInitialize(AtkObject* object, gpointer data) {
  // The parent goes first: it ties the accessible to its widget and sets a role, which the slider
  // role then replaces.
  barParentClass->initialize(object, data);
  atk_object_set_role(object, ATK_ROLE_SLIDER);
}

void barAccessibleClassInit(gpointer klass, gpointer) {
  barParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->initialize = barInitialize;
}

void progressBarClassInit(void* klass, void*) {
  // A GType name can be registered only once per process, so the registration sits in a static
  // initializer. The value interface must be added before the type's first instance.
  static const GType type = [] {
    const GType t = g_type_register_static_simple(
        GTK_TYPE_WIDGET_ACCESSIBLE, "MurmelVideoProgressAccessible", sizeof(GtkWidgetAccessibleClass),
        barAccessibleClassInit, sizeof(GtkWidgetAccessible), nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo value{barValueInterfaceInit, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_VALUE, &value);
    return t;
  }();
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), type);
}

}  // namespace

// The type name gives the bar a GType of its own, so progressBarClassInit changes the accessible
// of this class and leaves other drawing areas alone.
VideoProgressBar::VideoProgressBar(VideoPlayerNotifier& notifier)
    : Glib::ObjectBase("MurmelVideoProgressBar"), Glib::ExtraClassInit(progressBarClassInit), notifier_(notifier) {
  set_size_request(-1, kBarHeight + 2 * kPadding);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::KEY_PRESS_MASK);
  set_can_focus(true);
  ulo::nameForScreenReader(*this, S::current().videoPosition());
  // A new position both redraws the bar and tells assistive tools that the slider's value changed.
  position_ = notifier_.positionValue().addListener([this](const milliseconds*, const milliseconds&) {
    queue_draw();
    if (auto accessible = get_accessible()) {
      g_object_notify(G_OBJECT(accessible->gobj()), "accessible-value");
    }
  });
  state_ = notifier_.addListener([this](const VideoPlayerState*, const VideoPlayerState&) { queue_draw(); });
}

double VideoProgressBar::position() const {
  return static_cast<double>(notifier_.positionValue().state().count()) / 1000.0;
}

// In seconds, and 0 before the controller is initialized, when its duration says nothing yet.
double VideoProgressBar::length() const {
  const VideoValue& value = notifier_.controller().value();
  return value.isInitialized ? static_cast<double>(value.duration.count()) / 1000.0 : 0.0;
}

bool VideoProgressBar::on_key_press_event(GdkEventKey* event) {
  // Combinations with Ctrl or Alt are not seeks; they go on to the default handler, as do keys
  // other than the arrows.
  if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return Gtk::DrawingArea::on_key_press_event(event);
  int step = 0;
  if (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left) step = -1;
  if (event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_KP_Right) step = 1;
  if (step == 0) return Gtk::DrawingArea::on_key_press_event(event);
  // In a right-to-left layout the arrows swap: Left gives -1, becomes 1 and so moves forward.
  if (get_direction() == Gtk::TEXT_DIR_RTL) step = -step;
  step < 0 ? notifier_.rewind() : notifier_.forward();
  return true;
}

// Sets a new target for a drawn fraction. A negative start means nothing was aimed at yet, so the
// first target is taken at once instead of gliding up from zero. A later one starts from what is
// shown, so a change in mid-glide makes no jump.
void VideoProgressBar::Glide::aim(double target, gint64 now, bool animate) {
  // on_draw aims at every frame; without this return an unchanged target would restart the glide
  // each time and it would never arrive.
  if (start >= 0 && target == to) return;
  from = start >= 0 && animate ? shown : target;
  to = target;
  start = now;
  if (from == to) shown = to;
}

// Moves shown in a straight line over kGlide and returns whether time is left: from 0.2 to 0.4,
// half of kGlide gives 0.3 and true.
bool VideoProgressBar::Glide::step(gint64 now) {
  const double t = std::clamp(static_cast<double>(now - start) /
                                  static_cast<double>(std::chrono::microseconds(kGlide).count()),
                              0.0, 1.0);
  shown = from + (to - from) * t;
  return t < 1;
}

// Keeps frames coming while something moves. The callback only asks for a redraw; on_draw decides
// when to stop and removes it. The check on ticking_ keeps it to one callback however often this
// is called.
void VideoProgressBar::keepDrawing() {
  if (ticking_ != 0) return;
  ticking_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(gobj()),
      [](GtkWidget* widget, GdkFrameClock*, gpointer) -> gboolean {
        gtk_widget_queue_draw(widget);
        return G_SOURCE_CONTINUE;
      },
      nullptr, nullptr);
}

// Paints the track and, over it, either the loading stripe or the buffered and played parts. It
// also advances the glides and starts or stops the frame callback, so the animation runs on
// drawing alone.
bool VideoProgressBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width() - 2.0 * kPadding;
  const double top = kPadding;
  const double radius = kBarHeight / 2.0;
  // Fills a bar with round ends, w wide from the left. Anything above zero is drawn at least as
  // wide as the bar is high, since two half circles need that much room.
  const auto pill = [&](double w) {
    if (w <= 0) return;
    cr->begin_new_sub_path();
    cr->arc(kPadding + radius, top + radius, radius, M_PI / 2, 3 * M_PI / 2);
    cr->arc(kPadding + std::max(w, 2 * radius) - radius, top + radius, radius, 3 * M_PI / 2, M_PI / 2);
    cr->close_path();
    cr->fill();
  };
  if (has_visible_focus()) get_style_context()->render_focus(cr, 0, 0, get_allocated_width(), get_allocated_height());
  cr->set_source_rgba(156 / 255.0, 156 / 255.0, 156 / 255.0, 127 / 255.0);
  pill(width);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
  // Both clocks count microseconds, the unit the glides and the loading pass are reckoned in. The
  // frame time is the same for everything drawn in one frame.
  const gint64 now = clock != nullptr ? gdk_frame_clock_get_frame_time(clock) : g_get_monotonic_time();
  const bool animate = ulo::animationsEnabled();
  bool moving = false;
  const VideoValue& value = notifier_.controller().value();
  if (!value.isInitialized) {
    // Loading: a white stripe of a third of the track runs across it, over and over.
    const double pass = static_cast<double>(std::chrono::microseconds(kLoadingPass).count());
    const double t = animate ? std::fmod(static_cast<double>(now), pass) / pass : 0.5;
    // The stripe starts just outside the left end and leaves at the right: on a track of 300 it is
    // 100 wide, and left runs from -100 to 300. With animations off t is 0.5, which gives 100, the
    // middle third.
    const double stripe = width / 3, left = -stripe + t * (width + stripe);
    cr->save();
    cr->rectangle(kPadding, top, width, kBarHeight);
    // Without the clip the stripe would show beyond the ends of the track as it enters and leaves.
    cr->clip();
    cr->set_source_rgb(1, 1, 1);
    cr->begin_new_sub_path();
    cr->arc(kPadding + left + radius, top + radius, radius, M_PI / 2, 3 * M_PI / 2);
    cr->arc(kPadding + left + stripe - radius, top + radius, radius, 3 * M_PI / 2, M_PI / 2);
    cr->close_path();
    cr->fill();
    cr->restore();
    moving = animate;
  } else if (value.duration.count() > 0) {
    const auto fraction = [&](milliseconds at) {
      // Clamped because a reported position or buffer end may pass the duration. The branch asks
      // for a duration above zero, so there is no division by zero; otherwise the track stands
      // alone.
      return std::clamp(static_cast<double>(at.count()) / static_cast<double>(value.duration.count()), 0.0, 1.0);
    };
    buffered_.aim(fraction(value.bufferedEnd), now, animate);
    played_.aim(fraction(notifier_.positionValue().state()), now, animate);
    moving = buffered_.step(now);
    // The step must stand before the ||: the other way round, a moving buffer would short-circuit
    // it and the played part would stand still.
    moving = played_.step(now) || moving;
    cr->set_source_rgba(1, 1, 1, 76 / 255.0);
    pill(width * buffered_.shown);
    cr->set_source_rgb(1, 1, 1);
    pill(width * played_.shown);
  }
  if (moving) {
    keepDrawing();
  } else if (ticking_ != 0) {
    // Clearing the id along with the callback lets keepDrawing add a new one for the next
    // movement.
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), std::exchange(ticking_, 0));
  }
  return true;
}

// Maps a pointer position in the widget to a time. With 200 pixels of track and a video of 60 s,
// 50 pixels past the padding is a quarter, so 15 s. The clamp lets a drag go past either end and
// stay at the start or the end of the video.
void VideoProgressBar::seekTo(double x) {
  const VideoValue& value = notifier_.controller().value();
  const double width = get_allocated_width() - 2.0 * kPadding;
  if (!value.isInitialized || width <= 0) return;
  const double fraction = std::clamp((x - kPadding) / width, 0.0, 1.0);
  notifier_.seekTo(milliseconds(static_cast<std::int64_t>(value.duration.count() * fraction)));
}

bool VideoProgressBar::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  const VideoValue& value = notifier_.controller().value();
  // Before the video is initialized the click is swallowed: there is no length to seek in, and no
  // drag begins.
  if (!value.isInitialized) return true;
  dragging_ = true;
  wasPlaying_ = value.isPlaying;
  // Paused for the drag so that playback does not move the position on between the seeks;
  // wasPlaying_ tells the release whether to play again.
  if (wasPlaying_) notifier_.controller().pause();
  seekTo(event->x);
  return true;
}

bool VideoProgressBar::on_motion_notify_event(GdkEventMotion* event) {
  if (dragging_) seekTo(event->x);
  // Movement without a drag is left for other handlers.
  return dragging_;
}

bool VideoProgressBar::on_button_release_event(GdkEventButton* event) {
  if (!dragging_) return false;
  dragging_ = false;
  // The release may lie beyond the last motion event, so it seeks once more before playback goes
  // on.
  seekTo(event->x);
  if (wasPlaying_) notifier_.controller().play();
  return true;
}

VideoPlayerOverlay::VideoPlayerOverlay(Gtk::Widget& surface, VideoPlayerNotifier& notifier,
                                       const VideoPlayerData& data, Mode mode, Callbacks callbacks)
    : notifier_(notifier), mode_(mode), callbacks_(std::move(callbacks)), data_(data), progress_(notifier) {
  installMediaStyles();
  input_.add(surface);
  input_.get_style_context()->add_class("video-surface");
  input_.add_events(Gdk::BUTTON_PRESS_MASK);
  input_.signal_button_press_event().connect([this](GdkEventButton* event) {
    if (event->button != 1) return false;
    // GDK reports the second click as a plain press and then again as a double press, so click()
    // sees single clicks before the double one.
    click(event->x, event->type == GDK_2BUTTON_PRESS);
    return true;
  });
  add(input_);

  // The bar: play, mute, time, then quality and full screen at the end.
  playButton_ = makeMediaButton(media_icons::play, "Play", [this] { notifier_.togglePlayback(); });
  muteButton_ = makeMediaButton(media_icons::volumeUp, "Mute", [this] { notifier_.toggleMute(); });
  qualityButton_ = makeMediaButton(media_icons::quality, "Video quality", [this] {
    if (callbacks_.onQuality) callbacks_.onQuality();
  });
  // Replaces the English name given just above with the translated one for screen readers;
  // update() does the same for the play and mute names.
  ulo::nameForScreenReader(*qualityButton_, S::current().videoQuality());
  bar_.set_margin_start(4);
  bar_.set_margin_end(4);
  bar_.pack_start(*playButton_, Gtk::PACK_SHRINK);
  bar_.pack_start(*muteButton_, Gtk::PACK_SHRINK);
  time_.set_margin_start(8);
  time_.get_style_context()->add_class("body-large");
  bar_.pack_start(time_, Gtk::PACK_SHRINK);
  auto* end = mode_ == Mode::fullscreen
                  ? makeMediaButton(media_icons::closeFullscreen, "Leave full screen",
                                    [this] {
                                      if (callbacks_.onCloseFullscreen) callbacks_.onCloseFullscreen();
                                    })
                  : makeMediaButton(media_icons::fullscreen, "Full screen", [this] {
                      if (callbacks_.onFullscreen) callbacks_.onFullscreen();
                    });
  // pack_end fills from the far end inwards, so the full screen button stands outermost and
  // quality beside it.
  bar_.pack_end(*end, Gtk::PACK_SHRINK);
  bar_.pack_end(*qualityButton_, Gtk::PACK_SHRINK);
  // The bar's buttons are padded by the theme's small spacing (the theme's style sheet).
  for (Gtk::Button* button : {playButton_, muteButton_, qualityButton_, end}) {
    button->get_style_context()->add_class("video-bar-button");
  }
  progress_.set_margin_start(8);
  progress_.set_margin_end(8);
  column_.pack_start(progress_, Gtk::PACK_SHRINK);
  column_.pack_start(bar_, Gtk::PACK_SHRINK);
  column_.get_style_context()->add_class("video-controls");
  // While hidden the controls stand a third of their height lower and transparent, and let the pointer
  // through to the video.
  controls_ = Gtk::manage(new SlideFade(
      column_, {.hiddenShift = 0.33, .slide = ulo::Curve::easeOut, .fade = ulo::Curve::easeInOut, .duration = milliseconds(250)},
      true));
  controls_->set_valign(Gtk::ALIGN_END);
  add_overlay(*controls_);

  // Where the double-click seek icons pop up: the middle of the left and the right third.
  seekIcons_.set_homogeneous(true);
  // Keeps show_all() from revealing the empty row; click() shows it when there is a mark to pop.
  seekIcons_.set_no_show_all(true);
  add_overlay(seekIcons_);
  // The row covers the whole video and would otherwise take the clicks meant for it.
  set_overlay_pass_through(seekIcons_, true);

  centre_.set_halign(Gtk::ALIGN_CENTER);
  centre_.set_valign(Gtk::ALIGN_CENTER);
  add_overlay(centre_);
  set_overlay_pass_through(centre_, true);
  show_all();

  // data_ already holds the first data, so the update() at the end finds no change from old to
  // new. What such a change would bring, the replay mark here and the hidden controls below, has
  // to be set up by hand.
  if (data_.isFinished) setCentreIcon(media_icons::replay, true);
  if (mode_ != Mode::card && data_.isPlaying) {
    // Hidden once the first frame is on screen, so the page opens with the picture alone.
    firstFrame_ = Glib::signal_idle().connect(
        [this] {
          if (data_.isPlaying) showControls(false);  // paused meanwhile: the controls stay
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE + 20);
  }
  update(data);
}

namespace {

// A mark that fades in over the long animation time, easing in and out, from its first frame.
Gtk::Widget* fadingIn(Gtk::Widget& mark) {
  ulo::ImmediateOpacityOptions options;
  options.duration = milliseconds(500);
  options.curve = ulo::Curve::easeInOut;
  auto* fade = Gtk::make_managed<ulo::ImmediateOpacityAnimation>(mark, options);
  fade->set_halign(Gtk::ALIGN_CENTER);
  fade->set_valign(Gtk::ALIGN_CENTER);
  fade->show();
  return fade;
}

}  // namespace

// Brings the controls in line with new data. Labels and icons are set each time, while marks and
// the visibility of the controls mostly follow the difference between old and new.
void VideoPlayerOverlay::update(const VideoPlayerData& data) {
  // Copied before data_ is replaced, because the checks for a change further down need both.
  const VideoPlayerData old = data_;
  data_ = data;
  // A video at its end is not playing any more, whatever the player still says: a click plays it again.
  const bool running = data.isPlaying && !data.isFinished;
  playButton_->set_image_from_icon_name(running ? media_icons::pause : media_icons::play, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  ulo::nameControl(*playButton_, running ? "Pause" : "Play");
  muteButton_->set_image_from_icon_name(data.isMuted ? media_icons::volumeOff : media_icons::volumeUp,
                                        Gtk::ICON_SIZE_LARGE_TOOLBAR);
  ulo::nameControl(*muteButton_, data.isMuted ? S::current().unmute() : S::current().mute());
  qualityButton_->set_visible(data.qualities.size() > 1);
  time_.set_text(prettyPrintDuration(data.position) + " / " + prettyPrintDuration(data.duration));

  if (mode_ != Mode::card) {
    if (data.isFinished) {
      showControls(true);
    } else if (data.isPlaying != old.isPlaying) {
      // Only a change of playing acts here. Data that merely moves the position must not hide
      // controls the viewer has just called up.
      showControls(!data.isPlaying);
    }
  }
  // Three changes matter: reaching the end sets the replay mark; leaving it with playing unchanged
  // clears that mark; starting or pausing pops the matching mark, which also replaces a replay
  // mark.
  if (data.isFinished && !old.isFinished) {
    setCentreIcon(media_icons::replay, true);
  } else if (!data.isFinished && old.isFinished && data.isPlaying == old.isPlaying) {
    // Moved back from the end: the replay mark no longer says what a click does.
    clearCentreIcon();
  } else if (!data.isFinished && data.isPlaying != old.isPlaying) {
    setCentreIcon(data.isPlaying ? media_icons::play : media_icons::pause, false);
  }

  // The wait of kSpinnerDelay keeps short stalls from flashing a spinner. The checks for a shown
  // spinner and a pending timer prevent a second one when several updates report buffering.
  if (data.isBuffering && spinner_ == nullptr && !spinnerTimer_.pending()) {
    spinnerTimer_ = async::defaultClock().schedule(kSpinnerDelay, [this] {
      if (!data_.isBuffering) return;
      spinner_ = fadingIn(*makeMediaBadge(""));
      add_overlay(*spinner_);
      set_overlay_pass_through(*spinner_, true);
    });
  } else if (!data.isBuffering) {
    // Buffering may end before or after the spinner appears, so both the timer and the widget are
    // dealt with.
    spinnerTimer_.cancel();
    if (spinner_ != nullptr) {
      ulo::destroyChild(*this, *spinner_);
      spinner_ = nullptr;
    }
  }
}

// Pointer and name are reset along with the widget, so nothing refers to a destroyed mark and
// centreMark() reports none.
void VideoPlayerOverlay::clearCentreIcon() {
  if (centreIcon_ != nullptr) ulo::destroyChild(centre_, *centreIcon_);
  centreIcon_ = nullptr;
  centreMark_.reset();
}

std::optional<std::string> VideoPlayerOverlay::centreMark() const {
  // A popped mark is gone; the replay mark counts from its first frame on, while it fades in.
  if (centreIcon_ == nullptr || !centreIcon_->get_visible()) return std::nullopt;
  return centreMark_;
}

void VideoPlayerOverlay::setCentreIcon(const char* icon, bool stays) {
  // Destroyed, not only taken out: a popping mark replaced before it started would still start, and its
  // end would reach this overlay, gone by then or showing another mark.
  if (centreIcon_ != nullptr) ulo::destroyChild(centre_, *centreIcon_);
  // The replay mark fades in and stays; the play and pause marks pop and go.
  centreIcon_ = stays ? fadingIn(*makeMediaBadge(icon))
                      : Gtk::make_managed<PoppingMark>(*makeMediaBadge(icon), [this] {
                          // The callback comes from the mark itself, so the mark is only made
                          // transparent and stays in centre_ until the next setCentreIcon or
                          // clearCentreIcon destroys it. Resetting centreMark_ is what makes it
                          // count as gone.
                          if (centreIcon_ != nullptr) centreIcon_->set_opacity(0);
                          centreMark_.reset();
                        });
  centreMark_ = icon;
  centre_.add(*centreIcon_);
  centre_.show_all();
}

// In card mode the controls cannot be hidden, whatever is asked. Showing them starts no timer; a
// caller who wants them to go again calls restartHideTimer as well.
void VideoPlayerOverlay::showControls(bool shown) {
  shown = shown || mode_ == Mode::card;
  controls_->setShown(shown);
  // Goes together with the fade: transparent controls that still took the pointer would swallow
  // clicks on the lower part of the video.
  set_overlay_pass_through(*controls_, !shown);
  if (!shown) hideTimer_.cancel();
}

void VideoPlayerOverlay::restartHideTimer() {
  // Playing is looked up when the timer fires, so a video paused meanwhile keeps its controls.
  hideTimer_ = async::defaultClock().schedule(kHideAfter, [this] { showControls(!data_.isPlaying); });
}

// On a card a click starts a paused or finished video, and on a playing one calls onTap if it is
// set. Elsewhere the first click only brings up hidden controls, and a click with them showing
// toggles playback.
void VideoPlayerOverlay::singleTap() {
  if (mode_ == Mode::card) {
    if (data_.isFinished || !data_.isPlaying) {
      notifier_.togglePlayback();
    } else if (callbacks_.onTap) {
      callbacks_.onTap();
    }
    return;
  }
  if (controlsShown()) {
    notifier_.togglePlayback();
  } else {
    showControls(true);
    restartHideTimer();
  }
}

// Splits the video into thirds: at a width of 300, x below 100 is the left, above 200 the right,
// and 100 to 200 the middle. The outer thirds seek on a double click; the middle answers each
// press at once, with no wait.
void VideoPlayerOverlay::click(double x, bool doubleClick) {
  const double third = get_allocated_width() / 3.0;
  const bool outer = x < third || x > 2 * third;
  if (!outer) {
    // The two presses of a double click have already acted here, so the double press adds nothing.
    if (!doubleClick) singleTap();
    return;
  }
  if (!doubleClick) {
    // A second click may follow: the single click waits for the double-click time.
    tapTimer_ = async::defaultClock().schedule(milliseconds(250), [this] { singleTap(); });
    return;
  }
  // Drops the single click still waiting from the presses before, so a double click seeks without
  // also toggling playback or opening anything.
  tapTimer_.cancel();
  const bool back = x < third;
  back ? notifier_.rewind() : notifier_.forward();
  // A quick second seek may find the last mark still popping; it is removed so the row holds three
  // cells again.
  ulo::destroyChildren(seekIcons_);
  Gtk::Widget* mark = Gtk::make_managed<PoppingMark>(*makeMediaBadge(back ? media_icons::rewind : media_icons::forward),
                                                    [this] { seekIcons_.hide(); });
  // The row is homogeneous, so empty boxes in the other two cells hold the mark in the middle of
  // its own third.
  Gtk::Widget* left = back ? mark : Gtk::manage(new Gtk::Box());
  Gtk::Widget* middle = Gtk::manage(new Gtk::Box());
  Gtk::Widget* right = back ? Gtk::manage(new Gtk::Box()) : mark;
  for (auto* w : {left, middle, right}) {
    seekIcons_.pack_start(*w, Gtk::PACK_EXPAND_WIDGET);
    w->show_all();
  }
  seekIcons_.show();
}

GifPlayerOverlay::GifPlayerOverlay(Gtk::Widget& surface, VideoPlayerNotifier& notifier, const VideoPlayerData& data,
                                   bool compact, std::function<void()> onTap) {
  installMediaStyles();
  input_.add(surface);
  input_.get_style_context()->add_class("video-surface");
  // The handler keeps a reference to the notifier, which therefore has to outlive this overlay.
  // Without an onTap a click toggles playback.
  input_.signal_button_press_event().connect([&notifier, onTap = std::move(onTap)](GdkEventButton* event) {
    // Only plain presses count; the extra double-press event would otherwise act a third time.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    onTap ? onTap() : notifier.togglePlayback();
    return true;
  });
  add(input_);
  // The GIF badge in the middle, gone while the GIF plays: it fades either way.
  badge_ = Gtk::manage(new ulo::AnimatedOpacity(*makeMediaBadge(media_icons::gif, compact), data.isPlaying ? 0 : 1,
                                                std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    ulo::UloAnimationTheme{}.short_),
                                                ulo::Curve::easeInOut));
  badge_->set_halign(Gtk::ALIGN_CENTER);
  badge_->set_valign(Gtk::ALIGN_CENTER);
  add_overlay(*badge_);
  set_overlay_pass_through(*badge_, true);
  show_all();
  update(data);
}

// Only the playing state matters here; the badge is faded, not removed, so it can come back on a
// pause.
void GifPlayerOverlay::update(const VideoPlayerData& data) { badge_->setOpacity(data.isPlaying ? 0 : 1); }

}  // namespace murmel
