#pragma once
// The controls over a playing video: the seekable progress bar, the bar of buttons, the centre icon,
// the buffering spinner and double-click seeking in the outer thirds. In a card the controls always
// show and a click on a playing video opens the gallery; in the gallery and full screen they hide while
// the video plays and come back on a click for four seconds.

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <optional>
#include <string>

#include "murmel/async/clock.h"
#include "murmel/state/subscription.h"
#include "murmel/video_player/media_views.h"
#include "murmel/video_player/video_player_notifier.h"
#include "ulo/routes/animated_opacity.h"

namespace murmel {

// The played and the buffered part of the video; a press or a drag seeks (a drag pauses the video
// while it lasts). It is a stop of the keyboard's focus, where Left and Right seek back and on; a screen
// reader reads it as a slider with the position as its value, in seconds.
class VideoProgressBar : public Glib::ExtraClassInit, public Gtk::DrawingArea {
 public:
  static constexpr int kBarHeight = 10;
  static constexpr int kPadding = 5;
  // A new played or buffered length is reached in a straight glide over this time.
  static constexpr std::chrono::milliseconds kGlide{100};
  // One pass of the loading bar's stripe across the track.
  static constexpr std::chrono::milliseconds kLoadingPass{1800};
  explicit VideoProgressBar(VideoPlayerNotifier& notifier);
  // The position and the length, in seconds.
  [[nodiscard]] double position() const;
  [[nodiscard]] double length() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  void seekTo(double x);
  // Redraws on every frame while a glide runs or the bar loads (the toolkit drops the callback with the
  // widget).
  void keepDrawing();
  // A fraction of the track shown, on its way to `to` since `start` (µs of the frame clock).
  struct Glide {
    double from = 0, to = 0, shown = 0;
    gint64 start = -1;  // none yet: the first value is taken as it is
    void aim(double target, gint64 now, bool animate);
    // Where it stands at `now`; true while it still moves.
    bool step(gint64 now);
  };
  VideoPlayerNotifier& notifier_;
  Glide played_, buffered_;
  guint ticking_ = 0;
  state::Subscription position_;
  state::Subscription state_;
  bool dragging_ = false;
  bool wasPlaying_ = false;
};

class VideoPlayerOverlay : public Gtk::Overlay {
 public:
  enum class Mode { card, gallery, fullscreen };
  struct Callbacks {
    std::function<void()> onTap;          // card: a click on the playing video (opens the gallery)
    std::function<void()> onFullscreen;   // the full-screen button
    std::function<void()> onCloseFullscreen;
    std::function<void()> onQuality;      // the quality button
  };
  static constexpr std::chrono::seconds kHideAfter{4};
  static constexpr std::chrono::milliseconds kSpinnerDelay{500};

  VideoPlayerOverlay(Gtk::Widget& surface, VideoPlayerNotifier& notifier, const VideoPlayerData& data, Mode mode,
                     Callbacks callbacks);
  ~VideoPlayerOverlay() override { firstFrame_.disconnect(); }
  // The player's data changed.
  void update(const VideoPlayerData& data);

  [[nodiscard]] bool controlsShown() const { return controls_->shown(); }
  // The controls' box: it slides them down by a third of their height and fades them as they hide.
  [[nodiscard]] SlideFade& controls() { return *controls_; }
  // The icon name of the mark in the middle while it can be seen (the play and pause marks pop and go).
  [[nodiscard]] std::optional<std::string> centreMark() const;
  // What a click at `x` (in this widget) does; double clicks in the outer thirds seek.
  void click(double x, bool doubleClick);

 private:
  void showControls(bool shown);
  void restartHideTimer();
  void setCentreIcon(const char* icon, bool stays);
  void clearCentreIcon();
  void singleTap();

  VideoPlayerNotifier& notifier_;
  Mode mode_;
  Callbacks callbacks_;
  VideoPlayerData data_;
  Gtk::EventBox input_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  SlideFade* controls_ = nullptr;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 2};
  VideoProgressBar progress_;
  Gtk::Button* playButton_ = nullptr;
  Gtk::Button* muteButton_ = nullptr;
  Gtk::Button* qualityButton_ = nullptr;
  Gtk::Label time_;
  Gtk::Box centre_;
  Gtk::Widget* centreIcon_ = nullptr;
  std::optional<std::string> centreMark_;
  Gtk::Widget* spinner_ = nullptr;
  Gtk::Box seekIcons_{Gtk::ORIENTATION_HORIZONTAL};
  async::Timer hideTimer_;
  async::Timer spinnerTimer_;
  async::Timer tapTimer_;
  sigc::connection firstFrame_;
};

// A GIF: no bar, only a "GIF" badge while it is paused.
class GifPlayerOverlay : public Gtk::Overlay {
 public:
  GifPlayerOverlay(Gtk::Widget& surface, VideoPlayerNotifier& notifier, const VideoPlayerData& data, bool compact,
                   std::function<void()> onTap);
  void update(const VideoPlayerData& data);
  // Shown, or on its way there.
  [[nodiscard]] bool badgeShown() const { return badge_->targetOpacity() > 0; }

 private:
  Gtk::EventBox input_;
  ulo::AnimatedOpacity* badge_ = nullptr;
};

}  // namespace murmel
