#pragma once
// The desktop's accent colour, the seed of the dynamic theme. Read from the desktop portal's
// "org.freedesktop.appearance" "accent-color" setting; desktops without one give none.

#include <cstdint>
#include <functional>
#include <optional>

#include "plugins/registration.h"

typedef struct _GVariant GVariant;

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
  using AccentColorCallback = std::function<void(std::optional<AccentColor>)>;
  // True when the desktop session names a bus to ask; the desktop may still have no accent colour.
  [[nodiscard]] virtual bool available() const = 0;
  // Asks for the accent colour without waiting for the answer: `done` is called later, on the main
  // context, with the colour, or none when the desktop offers none, has no portal or does not answer
  // within half a second. A slow or hung portal never holds up the window.
  virtual void requestAccentColor(AccentColorCallback done) = 0;
};

// The portal's value: three fractions (ddd) from 0 to 1, possibly wrapped in variants (older portals
// wrap twice). Anything out of range or of another shape means "no accent colour".
[[nodiscard]] std::optional<AccentColor> parseAccentColor(GVariant* value);

void registerDynamicColorPlugin(engine::Registrar& registrar);

}  // namespace plugins
