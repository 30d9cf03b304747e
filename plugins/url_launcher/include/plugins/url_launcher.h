#pragma once
// Opens a URL with the desktop's default handler for its scheme.

#include <string>

#include "plugins/registration.h"

namespace plugins {

inline constexpr std::string_view kUrlLauncherPluginName = "UrlLauncherPlugin";

struct LaunchResult {
  bool launched = false;
  std::string error;  // why it was not launched; empty when it was
};

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  [[nodiscard]] virtual LaunchResult launch(const std::string& url) = 0;
};

void registerUrlLauncherPlugin(engine::Registrar& registrar);

}  // namespace plugins
