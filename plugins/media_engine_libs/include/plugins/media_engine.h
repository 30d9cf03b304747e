#pragma once
// The media engine's native libraries (libmpv): players for the live-audio player and video pop-ups.

#include "plugins/player.h"
#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kMediaEngineLibsPluginName = "MediaEngineLibsPlugin";

class MediaEngine : public PlayerBackend {};

void registerMediaEngineLibsPlugin(engine::Registrar& registrar);

}  // namespace plugins
