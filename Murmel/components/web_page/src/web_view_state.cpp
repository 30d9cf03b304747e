/*
 * Holds what a web page reports about itself and decides which addresses may open. The web view's
 * reports go through update() into a new state, which listeners of webViewProvider receive. Back,
 * forward and reload run the other way, to the controller, which must have been set first.
 */
#include "murmel/web_page/web_view_state.h"

#include <glib.h>

#include <sstream>
#include <stdexcept>

namespace murmel::web_page {

std::string WebViewState::toString() const {
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  std::ostringstream out;
  // A whole progress gets ".0" added because the stream prints 0.0 as "0"; 0.1 prints as it is.
  out << "WebViewState(currentUrl: " << currentUrl << ", canGoBack: " << flag(canGoBack)
      << ", canGoForward: " << flag(canGoForward) << ", title: " << (title ? *title : "null")
      << ", loading: " << flag(loading) << ", progress: " << progress << (progress == static_cast<int>(progress) ? ".0" : "")
      << ")";
  return out.str();
}

bool isWebPageUrl(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool web = scheme != nullptr && (g_ascii_strcasecmp(scheme, "https") == 0 || g_ascii_strcasecmp(scheme, "http") == 0) &&
                   host != nullptr && *host != '\0';
  // scheme and host point into uri, so the answer is worked out before uri is released.
  g_uri_unref(uri);
  return web;
}

void WebViewStateNotifier::update(const plugins::EmbeddedWebviewState& shown) {
  WebViewState next = state();
  // An empty reported address keeps the current one, whereas the title is always replaced, even by
  // none.
  if (!shown.url.empty()) next.currentUrl = shown.url;
  next.title = shown.title;
  next.canGoBack = shown.canGoBack;
  next.canGoForward = shown.canGoForward;
  next.loading = shown.loading;
  next.progress = shown.progress;
  setState(std::move(next));
}

plugins::EmbeddedWebview& WebViewStateNotifier::requireController() const {
  // WebviewPage::choose catches this type, so a page without a web view ignores these actions.
  if (!controller_) throw std::logic_error("the web view has not handed over its controller yet");
  return *controller_;
}

void WebViewStateNotifier::reload() { requireController().reload(); }
void WebViewStateNotifier::goBack() { requireController().goBack(); }
void WebViewStateNotifier::goForward() { requireController().goForward(); }

const state::Family<state::StateNotifierProvider<WebViewStateNotifier>, std::string> webViewProvider(
    [](state::Ref&, const std::string& initialUrl) { return std::make_unique<WebViewStateNotifier>(initialUrl); },
    {.name = "WebViewProvider", .autoDispose = true});

}  // namespace murmel::web_page
