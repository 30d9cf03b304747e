#include "plugins/video_player.h"

#include "engine/plugin_registry.h"

namespace plugins {

void registerVideoPlayerPlugin(engine::Registrar& registrar) {
  registrar.provide<VideoPlayer>(std::make_shared<UnavailablePlayerBackend<VideoPlayer>>(
      "video playback is not available in this build"));
}

}  // namespace plugins
