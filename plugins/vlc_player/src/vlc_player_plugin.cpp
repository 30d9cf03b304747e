#include "plugins/vlc_player.h"

#include "engine/plugin_registry.h"
#include "plugins/backend_library.h"
#include "vlc_backend.h"

namespace plugins {
namespace {

// Stands in for the libVLC backend until a caller needs it; then loads lib/libmurmel_vlc.so and starts
// libVLC (which reads its own plug-in cache: nothing the first frame should wait for).
class LazyVlcPlayer final : public VlcPlayer {
 public:
  explicit LazyVlcPlayer(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  [[nodiscard]] bool available() const override { return backend_.available(arguments_); }
  [[nodiscard]] std::shared_ptr<Player> createPlayer() override { return backend_.loaded(arguments_).createPlayer(); }
  [[nodiscard]] Gtk::Widget* createVideoView(const std::shared_ptr<Player>& player) override {
    auto* real = backend_.get(arguments_);
    return real != nullptr ? real->createVideoView(player) : nullptr;
  }

 private:
  std::vector<std::string> arguments_;
  mutable LazyBackend<VlcPlayer> backend_{kVlcBackendLibrary, kVlcBackendFactory};
};

}  // namespace

std::shared_ptr<VlcPlayer> createVlcPlayerBackend(std::vector<std::string> arguments) {
  return std::make_shared<LazyVlcPlayer>(std::move(arguments));
}

void registerVlcPlayerPlugin(engine::Registrar& registrar) { registrar.provide<VlcPlayer>(createVlcPlayerBackend()); }

}  // namespace plugins
