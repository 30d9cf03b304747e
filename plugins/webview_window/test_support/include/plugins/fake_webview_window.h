#pragma once
// A web-view window for tests: it records what it was asked, hands out the cookies the test puts in its
// jar, and closes when told or when the test "closes" it as a person would.

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/webview_window.h"

namespace plugins::test {

class FakeWebview : public Webview {
 public:
  void setApplicationNameForUserAgent(const std::string& name) override { userAgent = name; }
  void launch(const std::string& url) override { launched.push_back(url); }
  void getAllCookies(std::function<void(std::vector<WebCookie>, std::exception_ptr)> done) override {
    ++cookieReads;
    if (closed || failReads) {
      done({}, std::make_exception_ptr(std::runtime_error("the web view is closed")));
    } else {
      done(cookies, nullptr);
    }
  }
  void close() override {
    ++closeCalls;
    closeByUser();
  }
  void onClose(std::function<void()> closedCallback) override { onClosed = std::move(closedCallback); }

  // The person closed the window.
  void closeByUser() {
    if (closed) return;
    closed = true;
    if (onClosed) onClosed();
  }

  std::string userAgent;
  std::vector<std::string> launched;
  std::vector<WebCookie> cookies;
  bool failReads = false;
  bool closed = false;
  int cookieReads = 0;
  int closeCalls = 0;
  std::function<void()> onClosed;
};

class FakeWebviewWindow : public WebviewWindow {
 public:
  [[nodiscard]] bool available() const override { return isAvailable; }
  [[nodiscard]] std::shared_ptr<Webview> create(const WebviewOptions& options) override {
    if (!isAvailable) throw UnavailableError("no web view in this test");
    created.push_back(options);
    last = std::make_shared<FakeWebview>();
    return last;
  }
  void clearAll(std::function<void(std::exception_ptr)> done) override {
    ++clears;
    if (done) done(nullptr);
  }

  bool isAvailable = true;
  std::vector<WebviewOptions> created;
  std::shared_ptr<FakeWebview> last;
  int clears = 0;
};

}  // namespace plugins::test
