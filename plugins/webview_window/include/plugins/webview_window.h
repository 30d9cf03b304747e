#pragma once
// A separate top-level window with a web view, used for signing in and for in-app pages.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/registration.h"
#include "plugins/unavailable.h"

typedef struct _GtkWidget GtkWidget;  // NOLINT: the toolkit's own declaration

namespace plugins {

inline constexpr std::string_view kWebviewWindowPluginName = "WebviewWindowPlugin";

struct WebviewOptions {
  int width = 1280;
  int height = 720;
  std::optional<int> x;  // centred when not given
  std::optional<int> y;
  std::string title;
  int titleBarHeight = 0;
};

struct WebCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  std::optional<std::int64_t> expires;  // seconds since the epoch; none for a session cookie
  bool secure = false;
  bool httpOnly = false;
};

// One open web-view window.
class Webview {
 public:
  virtual ~Webview() = default;
  virtual void setApplicationNameForUserAgent(const std::string& name) = 0;
  virtual void launch(const std::string& url) = 0;
  // Calls `done` on the UI thread with every cookie the web view holds, or with the error.
  virtual void getAllCookies(std::function<void(std::vector<WebCookie>, std::exception_ptr)> done) = 0;
  virtual void close() = 0;
  // Calls `closed` once the window is gone, whether the user or close() closed it.
  virtual void onClose(std::function<void()> closed) = 0;
};

// What an embedded web view shows now.
struct EmbeddedWebviewState {
  std::string url;
  std::optional<std::string> title;  // none until the page names itself
  bool canGoBack = false;
  bool canGoForward = false;
  bool loading = false;
  double progress = 0;  // 0 to 1
  bool operator==(const EmbeddedWebviewState&) const = default;
};

// A web view inside one of the application's pages. Only http and https pages open in it: navigation to
// any other scheme (file:, data:, javascript:, custom handlers) is refused and reported.
class EmbeddedWebview {
 public:
  virtual ~EmbeddedWebview() = default;
  // The widget to pack into the page; it lives as long as this object.
  [[nodiscard]] virtual GtkWidget* widget() = 0;
  virtual void load(const std::string& url) = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void reload() = 0;
  // Called on the UI thread after every change of the state.
  virtual void onChange(std::function<void(const EmbeddedWebviewState&)> changed) = 0;
  // Called with the address of every refused navigation.
  virtual void onRefused(std::function<void(const std::string& url)> refused) = 0;
};

class WebviewWindow {
 public:
  virtual ~WebviewWindow() = default;
  // A web view to embed, with its own ephemeral site data (nothing of the service's session). Throws
  // UnavailableError when there is no display or no web engine.
  [[nodiscard]] virtual std::shared_ptr<EmbeddedWebview> createEmbedded() {
    throw UnavailableError("no embedded web view here");
  }
  [[nodiscard]] virtual bool available() const = 0;
  // Throws UnavailableError when available() is false.
  [[nodiscard]] virtual std::shared_ptr<Webview> create(const WebviewOptions& options) = 0;
  // Removes every cookie, cache and stored site datum; `done` gets the error, or null.
  virtual void clearAll(std::function<void(std::exception_ptr)> done) = 0;
};

void registerWebviewWindowPlugin(engine::Registrar& registrar);

}  // namespace plugins
