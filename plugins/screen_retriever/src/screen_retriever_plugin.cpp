/*
 * Reads the monitors and their geometry from GDK's default display. The list is built anew on each
 * call, so it follows monitors being added or removed. getPrimaryScreen() relies on
 * getAllScreens() having marked a primary one, and is empty when the list is.
 */
#include "plugins/screen_retriever.h"

#include <gdk/gdk.h>

#include <memory>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

ScreenRect toRect(const GdkRectangle& r) {
  return {r.x, r.y, r.width, r.height};
}

class GdkScreenRetriever final : public ScreenRetriever {
 public:
  [[nodiscard]] std::vector<Screen> getAllScreens() override {
    std::vector<Screen> screens;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return screens;
    // Null when the display names no primary monitor; then no comparison below matches and the
    // fallback after the loop applies.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      if (monitor == nullptr) continue;
      Screen screen;
      // The index on the display, not the place in the result: with monitor 1 skipped, the second
      // entry has id "2".
      screen.id = std::to_string(i);
      if (const char* model = gdk_monitor_get_model(monitor)) screen.name = model;
      GdkRectangle rect;
      gdk_monitor_get_geometry(monitor, &rect);
      screen.bounds = toRect(rect);
      gdk_monitor_get_workarea(monitor, &rect);
      screen.visibleArea = toRect(rect);
      screen.scaleFactor = gdk_monitor_get_scale_factor(monitor);
      screen.primary = monitor == primary;
      screens.push_back(std::move(screen));
    }
    // Some X servers (Xvfb among them) name no primary monitor; the first one stands in.
    if (primary == nullptr && !screens.empty()) screens.front().primary = true;
    return screens;
  }

  [[nodiscard]] std::optional<Screen> getPrimaryScreen() override {
    for (auto& screen : getAllScreens()) {
      if (screen.primary) return screen;
    }
    return std::nullopt;
  }
};

}  // namespace

void registerScreenRetrieverPlugin(engine::Registrar& registrar) {
  registrar.provide<ScreenRetriever>(std::make_shared<GdkScreenRetriever>());
}

}  // namespace plugins
