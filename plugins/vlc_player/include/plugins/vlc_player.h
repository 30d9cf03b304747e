#pragma once
// The libVLC backend of the video-player interface.

#include "plugins/player.h"
#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kVlcPlayerPluginName = "VlcPlayerPlugin";

class VlcPlayer : public PlayerBackend {};

void registerVlcPlayerPlugin(engine::Registrar& registrar);

}  // namespace plugins
