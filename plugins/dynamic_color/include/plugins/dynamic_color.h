#pragma once
// The desktop's accent colour, the seed of the dynamic theme.

#include <cstdint>
#include <optional>

#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kDynamicColorPluginName = "DynamicColorPlugin";

struct AccentColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const AccentColor&) const = default;
};

class DynamicColor {
 public:
  virtual ~DynamicColor() = default;
  [[nodiscard]] virtual bool available() const = 0;
  // The accent colour, or none when the desktop offers none (or available() is false).
  [[nodiscard]] virtual std::optional<AccentColor> accentColor() = 0;
};

void registerDynamicColorPlugin(engine::Registrar& registrar);

}  // namespace plugins
