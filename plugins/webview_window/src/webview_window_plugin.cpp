#include "plugins/webview_window.h"

#include "engine/plugin_registry.h"
#include "webkit_backend.h"

namespace plugins {
namespace {

// Stands in for the WebKitGTK window until the first web view (signing in, an in-app page); then loads
// lib/libmurmel_webkit.so, WebKit and everything it pulls in.
class LazyWebviewWindow final : public WebviewWindow {
 public:
  [[nodiscard]] std::shared_ptr<EmbeddedWebview> createEmbedded() override { return backend_.loaded().createEmbedded(); }
  [[nodiscard]] bool available() const override { return backend_.available(); }
  [[nodiscard]] std::shared_ptr<Webview> create(const WebviewOptions& options) override {
    return backend_.loaded().create(options);
  }
  void clearAll(std::function<void(std::exception_ptr)> done) override {
    // Before the first web view there is nothing to clear: every page's data is ephemeral and lives in
    // the web views of this process.
    if (!backend_.tried()) {
      if (done) done(nullptr);
      return;
    }
    if (auto* real = backend_.get()) {
      real->clearAll(std::move(done));
    } else if (done) {
      done(std::make_exception_ptr(UnavailableError(backend_.reason())));
    }
  }

 private:
  mutable LazyBackend<WebviewWindow> backend_{kWebkitBackendLibrary, kWebkitBackendFactory};
};

}  // namespace

void registerWebviewWindowPlugin(engine::Registrar& registrar) {
  registrar.provide<WebviewWindow>(std::make_shared<LazyWebviewWindow>());
}

}  // namespace plugins
