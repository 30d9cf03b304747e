#include "plugins/vlc_player.h"

#include "engine/plugin_registry.h"

namespace plugins {

void registerVlcPlayerPlugin(engine::Registrar& registrar) {
  registrar.provide<VlcPlayer>(
      std::make_shared<UnavailablePlayerBackend<VlcPlayer>>("VLC playback is not available in this build"));
}

}  // namespace plugins
