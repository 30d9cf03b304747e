#pragma once
// The media engine's on-screen controls in their desktop form, laid over a player's video view: at the
// bottom, over a dark gradient, a seek bar and a bar with play/pause, volume (mute and a slider), the
// position and full screen; a spinner in the middle while the player buffers.
// They show when the pointer moves over the video or the keyboard focus enters them and hide 3 s after
// the pointer last moved (the pointer's cursor with them). A click on the video plays or pauses, a double
// click toggles full screen.
//
//   auto* controls = Gtk::make_managed<EngineVideoControls>(*view, player, [this] { toggleFullScreen(); });
//   // and from the player's one listener: controls->onPlayerEvent(event);

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "murmel/async/clock.h"
#include "plugins/player.h"
#include "ulo/widgets/value_animation.h"

namespace murmel::live {

// "mm:ss", or "h:mm:ss" from an hour on.
[[nodiscard]] std::string engineTimeText(std::chrono::milliseconds at);

// The seek bar: a thin track that thickens under the pointer, the played part and a round thumb. A press
// or a drag seeks to where the pointer is; Left and Right step back and on.
class EngineSeekBar : public Gtk::DrawingArea {
 public:
  EngineSeekBar(std::function<void(std::chrono::milliseconds)> seek, std::function<void(int)> step);

  void setTimes(std::chrono::milliseconds position, std::chrono::milliseconds duration);
  [[nodiscard]] bool hovered() const { return hovered_; }
  // The track's height now, in pixels.
  [[nodiscard]] double trackHeight() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  [[nodiscard]] double fractionAt(double x) const;
  void seekTo(double x);

  std::function<void(std::chrono::milliseconds)> seek_;
  std::function<void(int)> step_;
  std::chrono::milliseconds position_{0};
  std::chrono::milliseconds duration_{0};
  bool hovered_ = false;
  bool dragging_ = false;
  double dragFraction_ = 0;
};

class EngineVideoControls : public Gtk::Overlay {
 public:
  static constexpr std::chrono::milliseconds kHideAfter{3000};
  static constexpr std::chrono::milliseconds kFade{150};
  static constexpr std::chrono::milliseconds kKeySeek{2000};
  static constexpr double kVolumeStep = 0.05;

  // `player` may be null (nothing plays): the controls then show and act on nothing.
  EngineVideoControls(Gtk::Widget& view, std::shared_ptr<plugins::Player> player, std::function<void()> toggleFullScreen);

  // Every event of the player, forwarded by whoever holds its one listener.
  void onPlayerEvent(const plugins::PlayerEvent& event);

  void togglePlayback();
  void seekBy(std::chrono::milliseconds by);
  void changeVolume(double by);
  void toggleMute();
  // The full-screen button's icon follows the pop-up.
  void setFullScreen(bool fullScreen);

  // Shows the controls and hides them again kHideAfter later (as a move of the pointer does).
  void reveal();
  [[nodiscard]] bool shown() const { return shown_; }
  [[nodiscard]] double shownOpacity() const;
  [[nodiscard]] bool hideArmed() const { return hideTimer_.pending(); }
  [[nodiscard]] bool playing() const { return playing_; }
  [[nodiscard]] bool buffering() const { return buffering_; }
  [[nodiscard]] double volume() const { return muted_ ? 0.0 : volume_; }
  [[nodiscard]] std::chrono::milliseconds position() const { return position_; }
  [[nodiscard]] Glib::ustring timeText() const { return time_.get_text(); }
  [[nodiscard]] EngineSeekBar& seekBar() { return seek_; }
  [[nodiscard]] Gtk::Button& playButton() { return *play_; }
  [[nodiscard]] Gtk::Button& muteButton() { return *mute_; }
  [[nodiscard]] Gtk::Button& fullScreenButton() { return *fullScreen_; }
  [[nodiscard]] Gtk::Scale& volumeSlider() { return slider_; }
  [[nodiscard]] Gtk::Widget& panel() { return panel_; }
  [[nodiscard]] Gtk::Widget& surface() { return surface_; }

 private:
  void setShown(bool shown);
  void armHide();
  void showCursor(bool shown);
  void onClick(GdkEventButton* event);
  void seekTo(std::chrono::milliseconds at);
  void applyVolume();
  void updatePlayButton();
  void updateMuteButton();
  void updateTimes();
  void setBuffering(bool buffering);

  std::shared_ptr<plugins::Player> player_;
  std::function<void()> toggleFullScreen_;

  Gtk::EventBox surface_;  // the video, taking the pointer over it
  Gtk::Spinner spinner_;
  Gtk::EventBox panel_;  // the gradient with the seek bar and the button bar
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL};
  EngineSeekBar seek_;
  Gtk::Button* play_ = nullptr;
  Gtk::Box volumeRow_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button* mute_ = nullptr;
  Gtk::Scale slider_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label time_;
  Gtk::Button* fullScreen_ = nullptr;

  ulo::ValueAnimation fade_;
  async::Timer hideTimer_;
  async::Timer clickTimer_;  // a single click waits to see whether a second makes it a double click
  bool shown_ = false;
  bool focusInside_ = false;
  bool playing_ = false;
  bool buffering_ = false;
  bool muted_ = false;
  double volume_ = 1.0;
  std::chrono::milliseconds position_{0};
  std::chrono::milliseconds duration_{0};
  std::chrono::milliseconds bufferingFrom_{0};
};

}  // namespace murmel::live
