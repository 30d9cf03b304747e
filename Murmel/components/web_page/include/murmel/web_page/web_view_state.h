#pragma once
// The state of the in-app web page: what its web view shows, reported by the view, and the controller
// the menu's back, forward and reload act through. One notifier per initial address (webViewProvider),
// dropped when the page closes.
//
//   auto& web = container.read(webViewProvider(url).notifier());
//   web.setController(embedded);          // the web view element hands over its controller
//   web.reload();                         // throws while there is none

#include <memory>
#include <optional>
#include <string>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "plugins/webview_window.h"

namespace murmel::web_page {

struct WebViewState {
  std::string currentUrl;
  bool canGoBack = false;
  bool canGoForward = false;
  std::optional<std::string> title;
  bool loading = false;
  double progress = 0;

  [[nodiscard]] bool hasTitle() const { return title.has_value() && !title->empty(); }
  bool operator==(const WebViewState&) const = default;
  // "WebViewState(currentUrl: …, canGoBack: false, canGoForward: false, title: null, loading: false, progress: 0.0)"
  [[nodiscard]] std::string toString() const;
};

enum class WebViewAction { share, back, forward, reload };

// Only web pages open in the client: http and https (any letter case) with a host.
[[nodiscard]] bool isWebPageUrl(const std::string& url);

class WebViewStateNotifier : public state::StateNotifier<WebViewState> {
 public:
  explicit WebViewStateNotifier(std::string initialUrl) : StateNotifier(WebViewState{.currentUrl = std::move(initialUrl)}) {}

  void setController(std::shared_ptr<plugins::EmbeddedWebview> controller) { controller_ = std::move(controller); }
  [[nodiscard]] const std::shared_ptr<plugins::EmbeddedWebview>& controller() const { return controller_; }
  // The web view's report; an empty address (before the first page) keeps the one shown.
  void update(const plugins::EmbeddedWebviewState& shown);

  // Throw std::logic_error while no web view has handed over its controller.
  void reload();
  void goBack();
  void goForward();

 private:
  plugins::EmbeddedWebview& requireController() const;
  std::shared_ptr<plugins::EmbeddedWebview> controller_;
};

// "WebViewProvider", keyed by the initial address; auto-disposing.
extern const state::Family<state::StateNotifierProvider<WebViewStateNotifier>, std::string> webViewProvider;

}  // namespace murmel::web_page
