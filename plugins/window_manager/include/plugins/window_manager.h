#pragma once
// Size, position, title, visibility and focus of the top-level window.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plugins/registration.h"

namespace Gtk {
class Window;
}

namespace plugins {

inline constexpr std::string_view kWindowManagerPluginName = "WindowManagerPlugin";

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct WindowPosition {
  int x = 0;
  int y = 0;
  bool operator==(const WindowPosition&) const = default;
};

enum class TitleBarStyle { normal, hidden };

struct WindowOptions {
  std::optional<WindowSize> size;
  bool center = false;
  std::optional<std::string> title;
  TitleBarStyle titleBarStyle = TitleBarStyle::normal;
  bool skipTaskbar = false;
  bool windowButtonVisibility = true;
};

// Every call throws std::runtime_error when there is no window (the view was never put in one, or is gone).
class WindowManager {
 public:
  virtual ~WindowManager() = default;
  // Nothing to prepare on GTK; kept so start-up code reads the same on every platform.
  virtual void ensureInitialized() = 0;
  [[nodiscard]] virtual WindowSize getSize() = 0;
  virtual void setSize(WindowSize size) = 0;
  // Centres the window on the work area of the monitor it is on (the primary one before it is shown).
  virtual void center() = 0;
  [[nodiscard]] virtual std::string getTitle() = 0;
  virtual void setTitle(const std::string& title) = 0;
  [[nodiscard]] virtual bool isMinimized() = 0;
  virtual void restore() = 0;
  // Shows the window, restoring it first when it is minimised.
  virtual void show() = 0;
  virtual void focus() = 0;
  // Once the window is realised, applies `options` in this order — size (no larger than the work area of
  // the window's monitor less the window manager's frame), centring, title, title-bar
  // style, window buttons, taskbar flag — and then calls `ready`. Never calls `ready` before returning.
  virtual void waitUntilReadyToShow(WindowOptions options, std::function<void()> ready) = 0;
};

// The origin that centres a window of `size` on the area `areaOrigin` + `areaSize`.
[[nodiscard]] WindowPosition centeredOrigin(WindowPosition areaOrigin, WindowSize areaSize, WindowSize size);

// `size` made no larger than `area` (and at least 1 × 1).
[[nodiscard]] WindowSize fittedSize(WindowSize area, WindowSize size);

// A window manager for the window `window()` returns at each call.
[[nodiscard]] std::shared_ptr<WindowManager> createWindowManager(std::function<Gtk::Window*()> window);

void registerWindowManagerPlugin(engine::Registrar& registrar);

}  // namespace plugins
