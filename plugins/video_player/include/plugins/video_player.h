#pragma once
// The second backend of the video-player interface.

#include "plugins/player.h"
#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kVideoPlayerPluginName = "VideoPlayerPlugin";

class VideoPlayer : public PlayerBackend {};

void registerVideoPlayerPlugin(engine::Registrar& registrar);

}  // namespace plugins
