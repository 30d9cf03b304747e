#pragma once
// The libVLC backend of the video-player interface. Pictures are decoded into memory and drawn by a GTK
// widget (createVideoView), so they show on any display server and in captures of the window.

#include <memory>
#include <string>
#include <vector>

#include "plugins/player.h"
#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kVlcPlayerPluginName = "VlcPlayerPlugin";

class VlcPlayer : public PlayerBackend {};

// A backend on a new libVLC instance started with `arguments` (libVLC command-line options). It answers
// available() with false, and names the reason, when libVLC cannot start (e.g. its plug-ins are missing).
[[nodiscard]] std::shared_ptr<VlcPlayer> createVlcPlayerBackend(std::vector<std::string> arguments = {});

void registerVlcPlayerPlugin(engine::Registrar& registrar);

}  // namespace plugins
