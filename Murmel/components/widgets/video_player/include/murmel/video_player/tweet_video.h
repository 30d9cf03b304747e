#pragma once
// A tweet's video or GIF wherever the tweet shows: its thumbnail until the player has data, then the
// picture under its controls. Equal media share one player, so the card, the gallery page and the
// full-screen page continue the same playback. Autoplay starts a muted video one second after its first
// pixel came into view when the media preferences allow; a card scrolled wholly out of view pauses its
// video (one partly in view plays on).

#include <gtkmm/aspectframe.h>
#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "murmel/async/clock.h"
#include "murmel/services/overlay_host.h"
#include "murmel/state/container.h"
#include "murmel/video_player/media_views.h"
#include "murmel/video_player/video_overlay.h"
#include "murmel/video_player/video_player_notifier.h"
#include "ulo/theme/theme_data.h"

namespace ulo {
class VisibleHeightWatch;
}

namespace murmel {

class TweetVideoView : public Gtk::AspectFrame {
 public:
  static constexpr std::chrono::seconds kAutoplayDelay{1};
  enum class Kind { video, gif };
  struct Options {
    Options() = default;
    Kind kind = Kind::video;
    VideoPlayerOverlay::Mode mode = VideoPlayerOverlay::Mode::card;
    bool compact = false;                  // smaller badges (the media grid)
    std::function<void()> onOpenGallery;   // a click on the playing card video, or on a GIF
    std::function<void()> onLongPress;
    std::function<void()> onFullscreen;
    std::function<void()> onCloseFullscreen;
    std::optional<bool> autoplay;  // none: from the media preferences and the connection
    std::function<Gtk::Widget*()> makeStill;  // a new view of the thumbnail; none: the thumbnail loads itself
  };

  TweetVideoView(state::ProviderContainer& container, VideoMedia media, Options options);
  ~TweetVideoView() override;

  [[nodiscard]] VideoPlayerNotifier& notifier();
  [[nodiscard]] const VideoPlayerArguments& arguments() const noexcept { return arguments_; }
  [[nodiscard]] VideoPlayerOverlay* overlay() const noexcept { return overlay_; }
  [[nodiscard]] MediaThumbnail* thumbnail() const noexcept { return thumbnail_; }

 private:
  void visibleHeightChanged(int height);
  void show(const VideoPlayerState& state);
  void clear();
  void takeFocusBack();
  void showQualities();
  bool autoplayAllowedNow();

  state::ProviderContainer& container_;
  VideoMedia media_;
  Options options_;
  VideoPlayerArguments arguments_;
  state::Subscription subscription_;
  Gtk::Widget* content_ = nullptr;
  VideoPlayerOverlay* overlay_ = nullptr;
  GifPlayerOverlay* gifOverlay_ = nullptr;
  MediaThumbnail* thumbnail_ = nullptr;
  const VideoController* surfaceOf_ = nullptr;  // the controller whose picture is shown
  async::Timer autoplayTimer_;
  bool visible_ = false;  // some of it in view since it was last wholly out of view
  std::unique_ptr<ulo::VisibleHeightWatch> visibility_;
  // The keyboard's focus was on what the view showed before it was replaced (the still Enter started):
  // it goes to what replaces it, once that takes the focus, rather than back to the top of the window.
  bool keepFocus_ = false;
};

// The quality sheet: one choice per quality, the playing one selected.
void showQualitySheet(OverlayHost& host, VideoPlayerNotifier& notifier, const ulo::ThemeData& theme);

// A video's full-screen page over everything: the same player under its controls, turned a quarter turn
// when its shape and the window's differ; a click beside the video closes it.
std::shared_ptr<DialogRoute> openFullscreenVideo(OverlayHost& host, state::ProviderContainer& container,
                                                 const VideoMedia& media);

}  // namespace murmel
