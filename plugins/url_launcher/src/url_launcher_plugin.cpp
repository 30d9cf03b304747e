#include "plugins/url_launcher.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

class GioUrlLauncher final : public UrlLauncher {
 public:
  // Made at start, before the interface language is given to the toolkit through LANGUAGE: the browser
  // gets the desktop's setting back.
  GioUrlLauncher() {
    if (const char* language = g_getenv("LANGUAGE")) desktopLanguage_ = language;
  }

  [[nodiscard]] LaunchResult launch(const std::string& url) override {
    GError* error = nullptr;
    // Only absolute URLs go to the desktop: a bare word or path would be guessed at by the handler.
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, &error)) {
      return failure(error);
    }
    GAppLaunchContext* context = nullptr;
    if (GdkDisplay* display = gdk_display_get_default()) {
      context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
      if (desktopLanguage_) {
        g_app_launch_context_setenv(context, "LANGUAGE", desktopLanguage_->c_str());
      } else {
        g_app_launch_context_unsetenv(context, "LANGUAGE");
      }
    }
    const bool launched = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
    if (context != nullptr) g_object_unref(context);
    if (!launched) return failure(error);
    return {true, {}};
  }

 private:
  std::optional<std::string> desktopLanguage_;

  static LaunchResult failure(GError* error) {
    LaunchResult result{false, error != nullptr ? error->message : "unknown error"};
    if (error != nullptr) g_error_free(error);
    return result;
  }
};

}  // namespace

void registerUrlLauncherPlugin(engine::Registrar& registrar) {
  registrar.provide<UrlLauncher>(std::make_shared<GioUrlLauncher>());
}

}  // namespace plugins
