/*
 * Keeps weak references to the registered players and pauses those still alive after a route push.
 * The observer filters by route kind, then puts the pausing off to an idle callback.
 */
#include "murmel/provider_logger/video_autopause_observer.h"

#include <glibmm/main.h>

#include <algorithm>

namespace murmel {

// Only a weak reference is stored, so being registered does not keep a player alive.
void VideoPlayerHandler::add(const std::shared_ptr<PausableVideoPlayer>& player) {
  if (player) players_.push_back(player);
}

void VideoPlayerHandler::remove(const PausableVideoPlayer* player) {
  std::erase_if(players_, [&](const auto& weak) {
    auto locked = weak.lock();
    // Expired entries are swept out along the way.
    return !locked || locked.get() == player;
  });
}

// Prunes the list although const, which is why players_ is mutable. The result owns its players,
// so none can vanish while a caller walks through it.
std::vector<std::shared_ptr<PausableVideoPlayer>> VideoPlayerHandler::players() const {
  std::vector<std::shared_ptr<PausableVideoPlayer>> alive;
  std::erase_if(players_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : players_) {
    if (auto player = weak.lock()) alive.push_back(std::move(player));
  }
  return alive;
}

const state::Provider<std::shared_ptr<VideoPlayerHandler>> videoPlayerHandlerProvider(
    [](state::Ref&) { return std::make_shared<VideoPlayerHandler>(); }, {.name = "VideoPlayerHandlerProvider"});

void VideoAutopauseObserver::didPush(router::Route& route, router::Route* previousRoute) {
  // The base class tells route subscribers that they are covered, so it must run for every kind,
  // including those that pause nothing.
  router::RouteObserver::didPush(route, previousRoute);
  routePushed(route.kind());
}

void VideoAutopauseObserver::routePushed(router::RouteKind kind) {
  if (kind == router::RouteKind::heroDialog || kind == router::RouteKind::modalSheet) return;
  // After the frame that shows the new route: idle sources of this priority run after GTK has drawn.
  std::weak_ptr<VideoAutopauseObserver> weak = weak_from_this();
  Glib::signal_idle().connect_once(
      [weak] {
        if (auto self = weak.lock()) self->pauseAll();
      },
      Glib::PRIORITY_DEFAULT_IDLE);
}

void VideoAutopauseObserver::pauseAll() {
  // Loops over a copy, so a pause() that changes the registry does not disturb it.
  for (const auto& player : ref_.read(videoPlayerHandlerProvider)->players()) player->pause();
}

const state::Provider<std::shared_ptr<VideoAutopauseObserver>> videoAutoPauseObserver(
    [](state::Ref& ref) { return std::make_shared<VideoAutopauseObserver>(ref); }, {.name = "VideoAutopauseObserver"});

}  // namespace murmel
