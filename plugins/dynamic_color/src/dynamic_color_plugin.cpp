#include "plugins/dynamic_color.h"

#include <memory>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

class UnavailableDynamicColor final : public DynamicColor {
 public:
  [[nodiscard]] bool available() const override { return false; }
  [[nodiscard]] std::optional<AccentColor> accentColor() override { return std::nullopt; }
};

}  // namespace

void registerDynamicColorPlugin(engine::Registrar& registrar) {
  registrar.provide<DynamicColor>(std::make_shared<UnavailableDynamicColor>());
}

}  // namespace plugins
