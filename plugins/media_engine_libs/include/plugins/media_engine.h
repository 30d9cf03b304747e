#pragma once
// The media engine's native libraries (libmpv): players for the live-audio player and video pop-ups.

#include <memory>

#include "plugins/player.h"
#include "plugins/registration.h"

struct mpv_handle;

namespace plugins {

inline constexpr std::string_view kMediaEngineLibsPluginName = "MediaEngineLibsPlugin";

// A libmpv player; the video output draws what its handle renders.
class MpvPlayer : public Player {
 public:
  [[nodiscard]] virtual mpv_handle* handle() const = 0;
  // True when the player decodes pictures for a video output; false for a sound-only player.
  [[nodiscard]] virtual bool hasVideo() const = 0;
};

class MediaEngine : public PlayerBackend {
 public:
  // A player that decodes no pictures: for streams where only the sound is wanted.
  [[nodiscard]] virtual std::shared_ptr<Player> createAudioPlayer() = 0;
};

// The engine on libmpv. It answers available() with false, and names the reason, when libmpv cannot
// start; createPlayer() and createAudioPlayer() then throw UnavailableError.
[[nodiscard]] std::shared_ptr<MediaEngine> createMpvMediaEngine();

void registerMediaEngineLibsPlugin(engine::Registrar& registrar);

}  // namespace plugins
