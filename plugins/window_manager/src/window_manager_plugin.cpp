#include "plugins/window_manager.h"

#include <glibmm/main.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "engine/plugin_registry.h"
#include "engine/weak_view.h"

namespace plugins {
namespace {

class GtkWindowManager final : public WindowManager, public std::enable_shared_from_this<GtkWindowManager> {
 public:
  explicit GtkWindowManager(std::function<Gtk::Window*()> window) : window_(std::move(window)) {}

  void ensureInitialized() override {}

  [[nodiscard]] WindowSize getSize() override {
    WindowSize size;
    window().get_size(size.width, size.height);
    return size;
  }

  void setSize(WindowSize size) override { window().resize(size.width, size.height); }

  void center() override { centerFor(getSize()); }

  [[nodiscard]] std::string getTitle() override { return window().get_title(); }

  void setTitle(const std::string& title) override {
    Gtk::Window& w = window();
    w.set_title(title);
    // A header bar shows its own title, not the window's.
    if (auto* bar = dynamic_cast<Gtk::HeaderBar*>(w.get_titlebar())) bar->set_title(title);
  }

  [[nodiscard]] bool isMinimized() override {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window().gobj()));
    return gdkWindow != nullptr && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }

  void restore() override { window().deiconify(); }

  void show() override {
    Gtk::Window& w = window();
    if (isMinimized()) w.deiconify();
    w.show();
  }

  void focus() override { window().present(); }

  void waitUntilReadyToShow(WindowOptions options, std::function<void()> ready) override {
    Gtk::Window& w = window();
    auto self = shared_from_this();
    auto apply = [self, options = std::move(options), ready = std::move(ready)] {
      self->applyOptions(options);
      if (ready) ready();
    };
    if (w.get_realized()) {
      Glib::signal_idle().connect_once(apply);
    } else {
      auto connection = std::make_shared<sigc::connection>();
      *connection = w.signal_realize().connect([connection, apply] {
        connection->disconnect();
        Glib::signal_idle().connect_once(apply);
      });
    }
  }

 private:
  // The work area of the monitor the window is on (the primary one before it is shown).
  std::optional<GdkRectangle> workArea() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::nullopt;
    GdkMonitor* monitor = nullptr;
    if (GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window().gobj()))) {
      monitor = gdk_display_get_monitor_at_window(display, gdkWindow);
    }
    if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return area;
  }

  // A mapped window reports its old size until the window system confirms a resize, so callers that
  // have just asked for a size pass it in.
  void centerFor(WindowSize size) {
    const std::optional<GdkRectangle> area = workArea();
    if (!area) return;
    const WindowPosition origin = centeredOrigin({area->x, area->y}, {area->width, area->height}, size);
    window().move(origin.x, origin.y);
  }

  Gtk::Window& window() {
    Gtk::Window* w = window_();
    if (w == nullptr) throw std::runtime_error("there is no window to manage");
    return *w;
  }

  void applyOptions(const WindowOptions& options) {
    if (window_() == nullptr) return;  // the window went away meanwhile
    Gtk::Window& w = window();
    std::optional<WindowSize> size = options.size;
    // On a small screen the window asked for would reach past its edge, and what lies at the bottom
    // (the tab bar, the rail's last button) with it.
    if (size) {
      // The frame's extents are not known before the window manager framed the window (they read as the
      // difference from whatever size the window had when realized), so the work area bounds the window alone.
      if (const std::optional<GdkRectangle> area = workArea()) size = fittedSize({area->width, area->height}, *size);
      setSize(*size);
    }
    if (options.center) centerFor(size ? *size : getSize());
    if (options.title) setTitle(*options.title);
    Gtk::Widget* titleBar = w.get_titlebar();
    const bool showTitleBar = options.titleBarStyle == TitleBarStyle::normal;
    if (titleBar != nullptr) {
      titleBar->set_visible(showTitleBar);
    } else {
      w.set_decorated(showTitleBar);
    }
    if (auto* bar = dynamic_cast<Gtk::HeaderBar*>(titleBar))
      bar->set_show_close_button(options.windowButtonVisibility);
    w.set_skip_taskbar_hint(options.skipTaskbar);
  }

  std::function<Gtk::Window*()> window_;
};

}  // namespace

WindowPosition centeredOrigin(WindowPosition areaOrigin, WindowSize areaSize, WindowSize size) {
  // A window larger than the area keeps its top-left corner (and so its title bar) inside it.
  return {areaOrigin.x + std::max(0, (areaSize.width - size.width) / 2),
          areaOrigin.y + std::max(0, (areaSize.height - size.height) / 2)};
}

WindowSize fittedSize(WindowSize area, WindowSize size) {
  return {std::clamp(size.width, 1, std::max(1, area.width)), std::clamp(size.height, 1, std::max(1, area.height))};
}

std::shared_ptr<WindowManager> createWindowManager(std::function<Gtk::Window*()> window) {
  return std::make_shared<GtkWindowManager>(std::move(window));
}

void registerWindowManagerPlugin(engine::Registrar& registrar) {
  engine::WeakView view(registrar.view());
  registrar.provide<WindowManager>(createWindowManager([view] { return view.window(); }));
}

}  // namespace plugins
