#pragma once
// The desktop's clipboard, file drops and context menus.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gdkmm/pixbuf.h>

#include "plugins/registration.h"

namespace Gtk {
class Widget;
}

namespace plugins {

inline constexpr std::string_view kNativeShellPluginName = "NativeShellPlugin";

// Results arrive on the UI thread, after the call has returned.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const std::string& text) = 0;
  // `done` gets the clipboard's text, or none when it holds no text.
  virtual void requestText(std::function<void(std::optional<std::string>)> done) = 0;
  virtual void setImage(const Glib::RefPtr<Gdk::Pixbuf>& image) = 0;
  // `done` gets the clipboard's image, or null when it holds none.
  virtual void requestImage(std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done) = 0;
};

class DragAndDrop {
 public:
  virtual ~DragAndDrop() = default;
  // Makes `target` accept dropped files: `onDrop` gets their file URIs in the order given. Drops that
  // hold no file are ignored. A second call replaces the first.
  virtual void acceptFileDrops(Gtk::Widget& target, std::function<void(std::vector<std::string>)> onDrop) = 0;
  virtual void stopAcceptingDrops(Gtk::Widget& target) = 0;
};

struct MenuItem {
  std::string id;  // what the callback reports when this item is chosen
  std::string label;
  bool enabled = true;
  bool separator = false;  // a separator line; id and label are ignored
};

class ContextMenu {
 public:
  virtual ~ContextMenu() = default;
  // Shows a menu at (`x`, `y`) in `anchor`'s coordinates. `onClosed` is called once, with the chosen
  // item's id, or with none when the menu was dismissed or could not be shown.
  virtual void show(Gtk::Widget& anchor, int x, int y, std::vector<MenuItem> items,
                    std::function<void(std::optional<std::string>)> onClosed) = 0;
};

void registerNativeShellPlugin(engine::Registrar& registrar);

}  // namespace plugins
