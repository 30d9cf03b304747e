#pragma once
// Pauses every playing video when a route is pushed on the root navigator (a dialog, a page above the
// branches), once the current frame is drawn. Full-screen media (hero dialog routes) and bottom sheets
// leave the videos playing. Pages pushed inside a branch never reach it: it watches the root navigator.
//
// The players register with the video player registry (`videoPlayerHandlerProvider`); the tweet media
// views do that. The registry here is the part this observer needs of it.

#include <memory>
#include <vector>

#include "murmel/router/navigator.h"
#include "murmel/state/providers.h"

namespace murmel {

// A player that can be told to pause: the side of VideoPlayerNotifier that this registry uses.
class PausableVideoPlayer {
 public:
  virtual ~PausableVideoPlayer() = default;
  // Starts pausing; callers do not wait for it.
  virtual void pause() = 0;
};

// The players that pause together, in registration order. Players that are gone drop out by themselves.
class VideoPlayerHandler {
 public:
  void add(const std::shared_ptr<PausableVideoPlayer>& player);
  void remove(const PausableVideoPlayer* player);
  [[nodiscard]] std::vector<std::shared_ptr<PausableVideoPlayer>> players() const;

 private:
  mutable std::vector<std::weak_ptr<PausableVideoPlayer>> players_;
};

// "VideoPlayerHandlerProvider"
extern const state::Provider<std::shared_ptr<VideoPlayerHandler>> videoPlayerHandlerProvider;

class VideoAutopauseObserver : public router::RouteObserver,
                               public std::enable_shared_from_this<VideoAutopauseObserver> {
 public:
  explicit VideoAutopauseObserver(state::Ref& ref) : ref_(ref) {}

  void didPush(router::Route& route, router::Route* previousRoute) override;
  // A route of `kind` was pushed above the pages by other means (the overlay host's dialogs).
  void routePushed(router::RouteKind kind);

 private:
  void pauseAll();
  state::Ref& ref_;
};

// "VideoAutopauseObserver": the one observer of the process.
extern const state::Provider<std::shared_ptr<VideoAutopauseObserver>> videoAutoPauseObserver;

}  // namespace murmel
