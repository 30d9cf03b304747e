/*
 * Builds the page around one shared state per link, found through webViewProvider with the initial
 * address as key. The web view's reports go to the notifier, whose new state comes back through
 * the subscription and sets the bar's title. Menu choices go through choose() to the notifier and
 * on to the web view. A link that is not a web page gets a message instead, and without an engine
 * the body stays empty.
 */
#include "murmel/web_page/webview_page.h"

#include <gtkmm/clipboard.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/authentication/authentication.h"
#include "murmel/l10n/s.h"
#include "murmel/router/router.h"
#include "murmel/services/message_service.h"
#include "murmel/startup/theme_providers.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::web_page {

std::vector<ulo::UloMenuEntry> webViewActions(const WebViewState& state) {
  using Entry = ulo::UloMenuEntry;
  // The three icons are children of a single row entry, so the list has two entries: the row, then
  // share. Only back and forward depend on the state.
  return {
      Entry::row({
          Entry::iconOnly(std::string(ulo::iconName(ulo::UloIcon::back)), S::current().back(), "back", state.canGoBack),
          Entry::iconOnly("go-next-symbolic", S::current().forward(), "forward", state.canGoForward),
          Entry::iconOnly(std::string(ulo::iconName(ulo::UloIcon::refresh)), S::current().refresh(), "reload", true),
      }),
      {std::string(ulo::iconName(ulo::UloIcon::share)), "share url", "share", true},
  };
}

WebviewPage::WebviewPage(state::ProviderContainer& container, std::string initialUrl)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      initialUrl_(std::move(initialUrl)),
      theme_(container.read(brindleThemeProvider).themeData()) {
  auto& notifier = container_.read(webViewProvider(initialUrl_).notifier());
  // The entries come from a callback that reads state() each time it runs, so they follow the
  // history rather than the state at construction.
  auto* menu = ulo::uloPopupMenuButton(
      theme_, [this] { return webViewActions(state()); }, [this](const std::string& action) { choose(action); });
  menu->set_name("webview_actions");
  ulo::nameControl(*menu, S::current().menu());
  // The bar names the page by its own title once it has one, nothing before.
  appBar_ = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "", {menu}, ulo::AppBarLeading::close,
                                                     [this] { (void)container_.read(routerProvider())->pop(); },
                                                     S::current().close(), false));
  auto* body = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));

  if (!isWebPageUrl(initialUrl_)) {
    body->pack_start(*Gtk::manage(new ulo::InfoMessage(theme_, "This link cannot open here",
                                                       "Only web pages (http and https) open in the client.")),
                     Gtk::PACK_EXPAND_WIDGET);
  } else {
    try {
      // A null engine is turned into an exception so that it ends like a failing createEmbedded():
      // webview_ stays null and showsWebView() is false.
      std::shared_ptr<plugins::WebviewWindow> engine = container_.read(webviewWindowProvider);
      if (!engine) throw plugins::UnavailableError("no web view engine");
      webview_ = engine->createEmbedded();
    } catch (const std::exception&) {
      webview_.reset();
    }
    if (webview_) {
      GtkWidget* view = webview_->widget();
      gtk_box_pack_start(GTK_BOX(body->gobj()), view, TRUE, TRUE, 0);
      gtk_widget_show(view);
      // Both handlers are attached before load(), so the first reports of the page are not missed.
      webview_->onChange([&notifier](const plugins::EmbeddedWebviewState& shown) { notifier.update(shown); });
      webview_->onRefused([this](const std::string& url) {
        refused_.push_back(url);
        (void)container_.read(messageServiceProvider)->showText("Only web pages open in the client");
      });
      // The notifier shares ownership of the web view, and back, forward and reload throw until
      // this has run.
      notifier.setController(webview_);
      webview_->load(initialUrl_);
    }
    // Without a web view engine the page stays empty below its bar; the menu still shares the address.
  }
  pack_start(*Gtk::manage(new ulo::BrindleScaffold(*body, appBar_)), Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // show() writes to appBar_, so listening starts only once the bar exists. watching_ is declared
  // last and is therefore the first member destroyed.
  watching_ = container_.listen(
      webViewProvider(initialUrl_), [this](const WebViewState& next) { show(next); }, true);
}

WebviewPage::~WebviewPage() {
  // The notifier also holds the web view, which can therefore outlive this page; its handlers
  // capture this and the notifier by reference, so they are detached here.
  if (webview_) {
    webview_->onChange(nullptr);
    webview_->onRefused(nullptr);
  }
}

const WebViewState& WebviewPage::state() const { return container_.read(webViewProvider(initialUrl_).notifier()).state(); }

void WebviewPage::show(const WebViewState& next) {
  // An empty title counts as none, as hasTitle() decides, and clears the bar.
  appBar_->title().set_text(next.hasTitle() ? *next.title : "");
}

void WebviewPage::choose(const std::string& action) {
  auto& notifier = container_.read(webViewProvider(initialUrl_).notifier());
  // Without a web view nothing updates the state, so this is still the initial address and share
  // works.
  const std::string url = notifier.state().currentUrl;
  try {
    if (action == "back") notifier.goBack();
    if (action == "forward") notifier.goForward();
    if (action == "reload") notifier.reload();
  } catch (const std::logic_error&) {
    // No web view: nothing to go back, forward or reload in.
  }
  if (action == "share") {
    // The desktop's way to share an address is the clipboard.
    if (gdk_display_get_default() != nullptr) Gtk::Clipboard::get()->set_text(url);
    (void)container_.read(messageServiceProvider)->showText("copied link");
  }
}

void registerWebPageScreen() {
  registerScreen("WebviewPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The cast throws std::bad_any_cast if the arguments are of another type. The page copies the
    // address but keeps only a reference to the container, which must outlive it.
    const auto& args = std::any_cast<const WebviewPageArgs&>(request.arguments);
    return Gtk::manage(new WebviewPage(*request.container, args.initialUrl));
  });
}

}  // namespace murmel::web_page
