#pragma once
// The engine view: a widget that fills the window and hosts what the application shows. Once it is
// realised it loads the project's application library and calls its entry point from the main loop, so
// plug-ins registered right after the view was added are in place by then, and before the window's
// first frame, so that frame shows what the entry point built.

#include <gtkmm/eventbox.h>

#include <optional>

#include "engine/context.h"
#include "engine/plugin_registry.h"
#include "engine/project.h"

namespace Gtk {
class Window;
}

namespace engine {

// Prepares gtkmm and libhandy for use inside a GTK application created through the C API, and routes
// exceptions escaping gtkmm signal handlers to the crash-report hook. Safe to call more than once.
void initToolkit();

class View : public Gtk::EventBox {
 public:
  // A new view, owned by the container it is added to (it is created managed).
  [[nodiscard]] static View* create(Project project);

  [[nodiscard]] PluginRegistry& registry() { return registry_; }
  [[nodiscard]] const Project& project() const { return project_; }

  // Shows `root` (a managed widget) in place of what the view showed before.
  void setRoot(Gtk::Widget& root);
  [[nodiscard]] Gtk::Widget* root() { return get_child(); }

  // The top-level window holding the view, or null.
  [[nodiscard]] Gtk::Window* window();

  // True once the entry point has been called (whether or not it succeeded).
  [[nodiscard]] bool started() const { return started_; }

 protected:
  explicit View(Project project);
  void on_realize() override;

 private:
  void start();
  void showFailure(const std::string& text);

  Project project_;
  PluginRegistry registry_;
  std::optional<Context> context_;
  bool startScheduled_ = false;
  bool started_ = false;
};

}  // namespace engine
