// The in-app web page's state: which addresses may open, what the web view reports, and the menu's
// back, forward and reload, which need the web view's controller.

#include <gtest/gtest.h>

#include "murmel/state/container.h"
#include "murmel/web_page/web_view_state.h"

namespace murmel::web_page {
namespace {

// Stands in for a web view and records each command in calls, in order, so a test can check what
// the notifier forwarded. It has no widget and drops the handlers, so no state change ever comes
// from it; tests call update() themselves.
class RecordingWebview final : public plugins::EmbeddedWebview {
 public:
  GtkWidget* widget() override { return nullptr; }
  void load(const std::string& url) override { calls.push_back("load " + url); }
  void goBack() override { calls.emplace_back("back"); }
  void goForward() override { calls.emplace_back("forward"); }
  void reload() override { calls.emplace_back("reload"); }
  void onChange(std::function<void(const plugins::EmbeddedWebviewState&)>) override {}
  void onRefused(std::function<void(const std::string&)>) override {}
  std::vector<std::string> calls;
};

TEST(WebPageAddress, OnlyWebPagesOpen) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.com/a?b=c#d", true},
      {"http://127.0.0.1:8080/page.html", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"about:blank", false},
      {"ftp://example.com/x", false},
      {"https://", false},
      {"example.com", false},
      {"", false},
  };
  // The address is added to the failure message, since all cases share this one check.
  for (const auto& [url, web] : cases) EXPECT_EQ(isWebPageUrl(url), web) << url;
}

TEST(WebViewStateTest, StartsAtTheInitialAddressAndFollowsTheWebView) {
  state::ProviderContainer container;
  const std::string initial = "https://example.com/start";
  auto& web = container.read(webViewProvider(initial).notifier());
  // The fields not named here keep their defaults, so this compares the whole starting state.
  EXPECT_EQ(web.state(), WebViewState{.currentUrl = initial});
  EXPECT_FALSE(web.state().canGoBack || web.state().canGoForward || web.state().hasTitle());
  EXPECT_EQ(web.state().toString(),
            "WebViewState(currentUrl: https://example.com/start, canGoBack: false, canGoForward: false, title: null, "
            "loading: false, progress: 0.0)");

  web.update({.url = "", .title = std::nullopt, .loading = true, .progress = 0.1});
  EXPECT_EQ(web.state().currentUrl, initial);  // nothing shown yet: the address stays
  EXPECT_TRUE(web.state().loading);
  // Loading is left out of this report and so is false, which must replace the true from the
  // report before.
  web.update({.url = "https://example.com/next", .title = "Next", .canGoBack = true, .progress = 1});
  EXPECT_EQ(web.state().currentUrl, "https://example.com/next");
  EXPECT_TRUE(web.state().hasTitle());
  EXPECT_TRUE(web.state().canGoBack);
  EXPECT_FALSE(web.state().loading);
  // A title that is present but empty must count as no title, just like a missing one.
  web.update({.url = "https://example.com/next", .title = "", .canGoBack = true, .progress = 1});
  EXPECT_FALSE(web.state().hasTitle());
}

TEST(WebViewStateTest, BackForwardAndReloadNeedTheController) {
  state::ProviderContainer container;
  auto& web = container.read(webViewProvider("https://example.com").notifier());
  // No controller is set yet, so each call must throw rather than do nothing; the page relies on
  // catching this.
  EXPECT_THROW(web.reload(), std::logic_error);
  EXPECT_THROW(web.goBack(), std::logic_error);
  EXPECT_THROW(web.goForward(), std::logic_error);
  auto view = std::make_shared<RecordingWebview>();
  web.setController(view);
  web.goBack();
  web.goForward();
  web.reload();
  // One entry per call in the same order shows that each action reaches its own command, and that
  // setController() alone loads nothing.
  EXPECT_EQ(view->calls, (std::vector<std::string>{"back", "forward", "reload"}));
}

}  // namespace
}  // namespace murmel::web_page
