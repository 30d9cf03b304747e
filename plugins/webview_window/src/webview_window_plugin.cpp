#include "plugins/webview_window.h"

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

constexpr const char* kReason = "the web-view window is not available in this build";

class UnavailableWebviewWindow final : public WebviewWindow {
 public:
  [[nodiscard]] bool available() const override { return false; }
  [[nodiscard]] std::shared_ptr<Webview> create(const WebviewOptions&) override {
    throw UnavailableError(kReason);
  }
  void clearAll(std::function<void(std::exception_ptr)> done) override {
    if (done) done(std::make_exception_ptr(UnavailableError(kReason)));
  }
};

}  // namespace

void registerWebviewWindowPlugin(engine::Registrar& registrar) {
  registrar.provide<WebviewWindow>(std::make_shared<UnavailableWebviewWindow>());
}

}  // namespace plugins
