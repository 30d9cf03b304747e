#pragma once
// A reference to an engine view that turns null when the view is destroyed. Plug-ins outlive the view at
// exit (the application may still hold them), so they reach the window through this, never a raw pointer.

#include <glib-object.h>

#include <memory>

namespace Gtk {
class Window;
}

namespace engine {

class View;

class WeakView {
 public:
  explicit WeakView(View* view);

  [[nodiscard]] View* get() const;
  // The top-level window holding the view; null when the view is gone or not in a window.
  [[nodiscard]] Gtk::Window* window() const;

 private:
  struct Ref;
  std::shared_ptr<Ref> ref_;
};

}  // namespace engine
