#pragma once
// The desktop's light or dark preference, kept current in `platformBrightnessProvider`; the root view's
// theme follows it. Read from the desktop portal's "org.freedesktop.appearance" "color-scheme" setting.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "murmel/state/providers.h"
#include "ulo/color/color.h"

namespace murmel {

class BrightnessSource {
 public:
  using Listener = std::function<void(ulo::Brightness brightness)>;
  virtual ~BrightnessSource() = default;
  // The brightness as last heard; light until the desktop answers, and when it says nothing.
  [[nodiscard]] virtual ulo::Brightness current() = 0;
  // Every change from now on, until the subscription is closed.
  [[nodiscard]] virtual state::Subscription subscribe(Listener listener) = 0;
};

// The portal's colour scheme (0 no preference, 1 prefer dark, 2 prefer light) as a brightness.
[[nodiscard]] ulo::Brightness brightnessFromColorScheme(std::uint32_t colorScheme);

// The desktop portal on the session bus, asked without waiting: its first answer arrives as a change.
// Light, and no changes, when there is no portal.
[[nodiscard]] std::shared_ptr<BrightnessSource> makePortalBrightnessSource();

// The portal by default; tests put a fake here.
extern const state::Provider<std::shared_ptr<BrightnessSource>> brightnessSourceProvider;

// "PlatformBrightnessProvider": starts with the source's current brightness and follows its changes;
// lives for the process.
extern const state::StateProvider<ulo::Brightness> platformBrightnessProvider;

}  // namespace murmel
