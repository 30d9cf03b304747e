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

class WebviewWindow {
 public:
  virtual ~WebviewWindow() = default;
  [[nodiscard]] virtual bool available() const = 0;
  // Throws UnavailableError when available() is false.
  [[nodiscard]] virtual std::shared_ptr<Webview> create(const WebviewOptions& options) = 0;
  // Removes every cookie, cache and stored site datum; `done` gets the error, or null.
  virtual void clearAll(std::function<void(std::exception_ptr)> done) = 0;
};

void registerWebviewWindowPlugin(engine::Registrar& registrar);

}  // namespace plugins
