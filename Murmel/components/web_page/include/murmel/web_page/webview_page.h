#pragma once
// The in-app web page: an app bar (close, the page's title, the actions menu: back, forward, reload,
// share url, open in browser) above a web view of the link, with a thin progress line while it loads.
// Only http and https pages open; the web view keeps its own site data, apart from the service's session.
//
//   registerWebPageScreen();   // the router's "webview" route builds WebviewPage

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "murmel/state/container.h"
#include "murmel/web_page/web_view_state.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/shared_views.h"

namespace ulo {
class BrindleSliverAppBar;
}

namespace murmel::web_page {

// The actions menu's entries for `state`, in its order; values "back", "forward", "reload", "share".
[[nodiscard]] std::vector<ulo::UloMenuEntry> webViewActions(const WebViewState& state);

class WebviewPage : public Gtk::Box {
 public:
  WebviewPage(state::ProviderContainer& container, std::string initialUrl);
  ~WebviewPage() override;

  [[nodiscard]] const WebViewState& state() const;
  // Runs a menu choice ("back", "forward", "reload", "share").
  void choose(const std::string& action);
  // True when the web view is shown (the link is a web page and a web view could be made).
  [[nodiscard]] bool showsWebView() const { return webview_ != nullptr; }
  [[nodiscard]] const std::vector<std::string>& refused() const { return refused_; }

 private:
  void show(const WebViewState& state);

  state::ProviderContainer& container_;
  std::string initialUrl_;
  ulo::ThemeData theme_;
  ulo::BrindleSliverAppBar* appBar_ = nullptr;
  std::shared_ptr<plugins::EmbeddedWebview> webview_;
  std::vector<std::string> refused_;
  state::Subscription watching_;
};

// Makes WebviewPage the view of the router's "WebviewPage" screen.
void registerWebPageScreen();

}  // namespace murmel::web_page
