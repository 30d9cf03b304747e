#pragma once
// The screens (monitors) of the display and their geometry, in logical pixels.

#include <optional>
#include <string>
#include <vector>

#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kScreenRetrieverPluginName = "ScreenRetrieverPlugin";

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct Screen {
  std::string id;    // the monitor's index on the display
  std::string name;  // the model name, empty when unknown
  ScreenRect bounds;
  ScreenRect visibleArea;  // without panels and docks
  int scaleFactor = 1;
  bool primary = false;
};

class ScreenRetriever {
 public:
  virtual ~ScreenRetriever() = default;
  [[nodiscard]] virtual std::vector<Screen> getAllScreens() = 0;
  // The primary screen; the first one when the display names none; none without a display.
  [[nodiscard]] virtual std::optional<Screen> getPrimaryScreen() = 0;
};

void registerScreenRetrieverPlugin(engine::Registrar& registrar);

}  // namespace plugins
