#pragma once
// The media engine's video output: a widget that shows what a media-engine player plays.

#include <memory>

#include "plugins/player.h"
#include "plugins/registration.h"

namespace Gtk {
class Widget;
}

namespace plugins {

inline constexpr std::string_view kMediaEngineVideoPluginName = "MediaEngineVideoPlugin";

class MediaVideoOutput {
 public:
  virtual ~MediaVideoOutput() = default;
  [[nodiscard]] virtual bool available() const = 0;
  // A new managed widget showing `player`'s video. Throws UnavailableError when available() is false.
  [[nodiscard]] virtual Gtk::Widget* createVideoView(std::shared_ptr<Player> player) = 0;
};

// A managed widget drawing a libmpv player's pictures (a player of the media engine made by createPlayer()).
// Throws UnavailableError for a sound-only player.
[[nodiscard]] Gtk::Widget* createMpvVideoView(const std::shared_ptr<Player>& player);

void registerMediaEngineVideoPlugin(engine::Registrar& registrar);

}  // namespace plugins
