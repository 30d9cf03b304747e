#pragma once
// What the application's entry point receives from the engine. Valid as long as the view lives.

namespace Gtk {
class Window;
}

namespace engine {

class PluginRegistry;
class Project;
class View;

struct Context {
  View& view;
  PluginRegistry& registry;
  const Project& project;
  Gtk::Window* window;  // the top-level window holding the view; null when the view is not in one
};

}  // namespace engine
