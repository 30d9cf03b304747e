#include "plugins/window_manager.h"

#include <glibmm/main.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "engine/plugin_registry.h"
#include "engine/weak_view.h"
// Last: Xlib defines names as macros.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace plugins {
namespace {

struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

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

  void center() override { centerFor(withFrame(getSize(), frameExtents())); }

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

  // The window manager's frame around the window (title bar and borders) as it states it on the window;
  // none before it has framed the window, and none without a window manager.
  std::optional<FrameExtents> frameExtents() {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window().gobj()));
    if (gdkWindow == nullptr) return std::nullopt;
    GdkAtom type = nullptr;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(gdkWindow, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                          gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format, &length, &data)) {
      return std::nullopt;
    }
    std::optional<FrameExtents> out;
    // Four values of 32 bits (asked for in bytes), each returned as a long, in the window system's pixels.
    if (format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
      const auto* v = reinterpret_cast<const long*>(data);
      const int scale = std::max(1, gdk_window_get_scale_factor(gdkWindow));
      const auto side = [&](long n) { return static_cast<int>(std::clamp(n, 0L, 4096L)) / scale; };
      out = FrameExtents{side(v[0]), side(v[1]), side(v[2]), side(v[3])};
    }
    g_free(data);
    return out;
  }

  static WindowSize withFrame(WindowSize size, const std::optional<FrameExtents>& frame) {
    if (!frame) return size;
    return {size.width + frame->left + frame->right, size.height + frame->top + frame->bottom};
  }

  // Centres the frame of a window of `outer` size (frame included). A mapped window reports its old size
  // until the window system confirms a resize, so callers that have just asked for a size pass it in.
  // The position asked for is the frame's top-left corner (the window's gravity is north-west).
  void centerFor(WindowSize outer) {
    const std::optional<GdkRectangle> area = workArea();
    if (!area) return;
    const WindowPosition origin = centeredOrigin({area->x, area->y}, {area->width, area->height}, outer);
    window().move(origin.x, origin.y);
  }

  // Sizes (and centres) the window asked for so that its frame, title bar included, fits the work area.
  void fit(const std::optional<FrameExtents>& frame) {
    WindowSize size = fitting_->size;
    if (const std::optional<GdkRectangle> area = workArea()) {
      const WindowSize outer = withFrame({0, 0}, frame);
      size = fittedSize({area->width - outer.width, area->height - outer.height}, size);
    }
    setSize(size);
    if (fitting_->center) centerFor(withFrame(size, frame));
    fitting_->frame = frame;
  }

  // A window manager frames the window once it is shown, after the options were applied: it states the
  // frame on the window (a property change, the one event watched: asking the server on every configure
  // event made a round trip of each move) and moves it; the frame then known, the window is fitted again,
  // once. Without a window manager that states frames nothing will come, and nothing is watched.
  void fitWhenFramed() {
    stopWatchingFrame();
    if (fitting_->frame) return;
    Gtk::Window& w = window();
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(w.gobj()));
    if (GDK_IS_X11_SCREEN(screen) &&
        !gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"))) {
      return;
    }
#endif
    std::weak_ptr<GtkWindowManager> weak = weak_from_this();
    const auto check = [weak] {
      auto self = weak.lock();
      if (!self || self->window_() == nullptr || !self->fitting_) return;
      if (std::optional<FrameExtents> frame = self->frameExtents()) {
        self->stopWatchingFrame();
        self->fit(frame);
      }
    };
    const auto hearProperties = [](GtkWidget* widget) {
      if (GdkWindow* gdkWindow = gtk_widget_get_window(widget))
        gdk_window_set_events(gdkWindow, static_cast<GdkEventMask>(gdk_window_get_events(gdkWindow) | GDK_PROPERTY_CHANGE_MASK));
    };
    if (gtk_widget_get_realized(GTK_WIDGET(w.gobj()))) {
      hearProperties(GTK_WIDGET(w.gobj()));
    } else {
      frameWatch_[0] = w.signal_realize().connect([&w, hearProperties] { hearProperties(GTK_WIDGET(w.gobj())); });
    }
    frameWatch_[1] = w.signal_property_notify_event().connect(
        [check](GdkEventProperty* event) {
          if (event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) check();
          return false;
        },
        false);
  }

  void stopWatchingFrame() {
    for (sigc::connection& watch : frameWatch_) watch.disconnect();
  }

  Gtk::Window& window() {
    Gtk::Window* w = window_();
    if (w == nullptr) throw std::runtime_error("there is no window to manage");
    return *w;
  }

  void applyOptions(const WindowOptions& options) {
    if (window_() == nullptr) return;  // the window went away meanwhile
    Gtk::Window& w = window();
    const std::optional<WindowSize>& size = options.size;
    // On a small screen the window asked for would reach past its edge, and what lies at the bottom
    // (the tab bar, the rail's last button) with it.
    if (size) {
      fitting_ = Fitting{*size, options.center, std::nullopt};
      fit(frameExtents());
      fitWhenFramed();
    } else if (options.center) {
      center();
    }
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
  // The size asked for by the last options, and the frame it was last fitted with.
  struct Fitting {
    WindowSize size;
    bool center = false;
    std::optional<FrameExtents> frame;
  };
  std::optional<Fitting> fitting_;
  std::array<sigc::connection, 2> frameWatch_;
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
