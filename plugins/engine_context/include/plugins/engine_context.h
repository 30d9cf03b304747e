#pragma once
// Gives native extensions the engine's window, view and plug-in registry.

#include "plugins/registration.h"

namespace Gtk {
class Window;
}
namespace engine {
class PluginRegistry;
class View;
}  // namespace engine

namespace plugins {

inline constexpr std::string_view kEngineContextPluginName = "EngineContextPlugin";

class EngineContext {
 public:
  virtual ~EngineContext() = default;
  // Null once the view is gone, or when the registry has no view.
  [[nodiscard]] virtual engine::View* view() const = 0;
  [[nodiscard]] virtual Gtk::Window* window() const = 0;
  // The registry lives inside the view: use it only while view() is not null.
  [[nodiscard]] virtual engine::PluginRegistry& registry() const = 0;
};

void registerEngineContextPlugin(engine::Registrar& registrar);

}  // namespace plugins
