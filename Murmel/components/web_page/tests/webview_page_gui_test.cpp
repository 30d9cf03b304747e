// The in-app web page with a real web view on pages of the fake service, in the light and the dark
// theme (test-artifacts/web-page-{light,dark}.png): the page's title in the app bar, back and forward
// as the history allows, the menu's entries, a navigation away from the web refused, a link that is not
// a web page never loaded, and no cookie carried from one page's site data to another's.

#include <gtest/gtest.h>

#include <algorithm>
#include <gtkmm.h>

#include "murmel/authentication/authentication.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/web_page/webview_page.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/popup_menu.h"

// From gdk/gdkx.h, whose Xlib macros clash with the names of gtkmm and Boost.JSON.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace murmel::web_page {
namespace {

using testing::Reply;

std::string page(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><meta charset='utf-8'><title>" + title +
         "</title><style>body{font-family:sans-serif;margin:40px;line-height:1.5;color:#1d2733}"
         "h1{font-size:28px}.box{padding:16px 20px;border-radius:12px;background:#e8f1fb}</style></head><body>" +
         body + "</body></html>";
}

class WebPageTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    testing::gtk::initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});  // the page names its buttons
  }

  WebPageTest() : theme_(GetParam() ? testing::builtInDarkTheme() : testing::builtInLightTheme()) {
    EXPECT_TRUE(css_.apply(theme_));
    service_.on("GET", "/page.html",
                Reply::html(page("A local page", "<h1>A local page</h1><div class='box'>Served by the fake service on "
                                                 "127.0.0.1 and shown inside the client.</div>"
                                                 "<p><a href='/second.html'>Second page</a></p>"))
                    .withCookie("visited=yes; Path=/"));
    service_.on("GET", "/second.html", Reply::html(page("Second page", "<h1>Second page</h1>")));
    service_.on("GET", "/escape.html",
                Reply::html(page("Escape", "<script>location.href = 'ftp://127.0.0.1/secret';</script>")));
    container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        brindleThemeProvider.overrideWithValue(theme_),
        sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir_ / "prefs.json")),
    });
  }

  WebViewStateNotifier& web(const std::string& url) { return container_->read(webViewProvider(url).notifier()); }
  // The web process paints into the window on the X server, not through GTK's drawing: the picture is
  // taken from the server once it has stopped painting.
  static void shoot(Gtk::Window& window, const std::string& file) {
    testing::gtk::waitForPaint(window);
    EXPECT_TRUE(testing::xvfb::waitForStillScreen()) << file << " kept changing";
    const char* binary = std::getenv("MURMEL_BINARY_DIR");
    const std::filesystem::path artifacts = std::filesystem::path(binary ? binary : ".") / "test-artifacts";
    std::filesystem::create_directories(artifacts);
    const std::string xid = std::to_string(gdk_x11_window_get_xid(window.get_window()->gobj()));
    const std::string target = (artifacts / file).string();
    std::vector<std::string> argv = {"import", "-window", xid, target};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    gint status = 1;
    EXPECT_TRUE(g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                             &status, nullptr));
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "import failed";
  }

  bool waitForTitle(WebviewPage& page, const std::string& title) {
    return testing::runUntil([&] { return page.state().title == title && !page.state().loading; });
  }

  const BrindleTheme& theme_;
  BrindleThemeCssProvider css_;
  testing::TempDir dir_;
  testing::FakeService service_;
  std::unique_ptr<state::ProviderContainer> container_;
};

TEST_P(WebPageTest, ALocalPageOpensWithItsTitleHistoryAndMenu) {
  const std::string first = service_.url("/page.html");
  Gtk::Window window;
  window.set_default_size(800, 560);
  auto* webPage = Gtk::manage(new WebviewPage(*container_, first));
  window.add(*webPage);
  window.show_all();
  ASSERT_TRUE(webPage->showsWebView());
  ASSERT_TRUE(waitForTitle(*webPage, "A local page"));
  EXPECT_EQ(webPage->state().currentUrl, first);
  EXPECT_NE(testing::gtk::findLabel(*webPage, "A local page"), nullptr);  // the app bar's title

  // Before any navigation: back and forward off, reload and share on.
  std::vector<std::pair<std::string, bool>> entries;
  for (const auto& e : webViewActions(webPage->state())) {
    for (const auto& icon : e.children) entries.emplace_back(icon.value, icon.enabled);
    if (e.children.empty()) entries.emplace_back(e.value, e.enabled);
  }
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{
                         {"back", false}, {"forward", false}, {"reload", true}, {"share", true}}));
  shoot(window, std::string("web-page-") + (GetParam() ? "dark" : "light") + ".png");

  web(first).controller()->load(service_.url("/second.html"));
  ASSERT_TRUE(waitForTitle(*webPage, "Second page"));
  EXPECT_TRUE(webPage->state().canGoBack);
  webPage->choose("back");
  ASSERT_TRUE(waitForTitle(*webPage, "A local page"));
  EXPECT_TRUE(testing::runUntil([&] { return webPage->state().canGoForward; }));
  webPage->choose("reload");
  EXPECT_TRUE(testing::runUntil([&] {
    return service_.requests().size() >= 3 && service_.lastRequest().path == "/page.html";
  }));

  // A page that sends the view away from the web is stopped where it is.
  web(first).controller()->load(service_.url("/escape.html"));
  ASSERT_TRUE(testing::runUntil([&] { return !webPage->refused().empty(); }));
  EXPECT_EQ(webPage->refused().front(), "ftp://127.0.0.1/secret");
  testing::runUntilIdle();
  EXPECT_EQ(webPage->state().currentUrl, service_.url("/escape.html"));
}

TEST_P(WebPageTest, EachPageKeepsItsOwnSiteDataAndOnlyWebPagesLoad) {
  Gtk::Window window;
  auto* firstPage = Gtk::manage(new WebviewPage(*container_, service_.url("/page.html")));
  window.add(*firstPage);
  window.show_all();
  ASSERT_TRUE(waitForTitle(*firstPage, "A local page"));
  Gtk::Window other;
  auto* secondPage = Gtk::manage(new WebviewPage(*container_, service_.url("/second.html")));
  other.add(*secondPage);
  other.show_all();
  ASSERT_TRUE(waitForTitle(*secondPage, "Second page"));
  EXPECT_EQ(service_.lastRequest().path, "/second.html");
  EXPECT_FALSE(service_.lastRequest().header("Cookie")) << "the first page's cookie reached the second";

  Gtk::Window third;
  auto* notWeb = Gtk::manage(new WebviewPage(*container_, "file:///etc/passwd"));
  third.add(*notWeb);
  third.show_all();
  EXPECT_FALSE(notWeb->showsWebView());
  EXPECT_NE(testing::gtk::findLabel(*notWeb, "This link cannot open here"), nullptr);
}

// Without a web view engine the page is its bar (close button and menu) over an empty body: no words of
// its own, no title before the page has one (not the link's host), and no progress bar.
TEST_P(WebPageTest, WithoutAWebViewEngineThePageIsItsBarOverNothing) {
  state::ProviderContainer noEngine(*container_, {webviewWindowProvider.overrideWithValue(nullptr)});
  const std::string url = "https://example.com/a";
  Gtk::Window window;
  window.set_default_size(800, 560);
  auto* webPage = Gtk::manage(new WebviewPage(noEngine, url));
  window.add(*webPage);
  window.show_all();
  testing::runUntilIdle();
  EXPECT_FALSE(webPage->showsWebView());
  std::vector<std::string> texts;
  testing::gtk::find<Gtk::Label>(*webPage, [&](Gtk::Label& label) {
    if (label.get_mapped() && !label.get_text().empty()) texts.push_back(label.get_text());
    return false;
  });
  EXPECT_EQ(texts, std::vector<std::string>{}) << "no title before the page gives one";
  EXPECT_EQ(testing::gtk::find<Gtk::ProgressBar>(*webPage, [](auto&) { return true; }), nullptr);
  auto* actions =
      testing::gtk::find<Gtk::Button>(*webPage, [](Gtk::Widget& w) { return w.get_name() == "webview_actions"; });
  ASSERT_NE(actions, nullptr);
  testing::ThemedSheet(window).draw(std::string("web-page-no-engine-") + (GetParam() ? "dark" : "light") + ".png");

  // The menu: back, forward and reload as one row of icons above "share url". Before any navigation back and
  // forward are off; every icon is named for a screen reader.
  testing::gtk::pointerClick(*actions);
  Gtk::Popover* menu = ulo::openUloMenu(window);
  ASSERT_NE(menu, nullptr);
  testing::gtk::waitForPaint(window);
  testing::runUntilIdle();
  auto* view = testing::gtk::find<ulo::UloMenuView>(*menu, [](auto&) { return true; });
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->entries().size(), 2u);
  std::vector<std::pair<std::string, bool>> icons;
  std::vector<int> tops;
  testing::gtk::find<Gtk::Button>(*view->entries()[0], [&](Gtk::Button& b) {
    icons.emplace_back(b.get_accessible()->get_name(), b.get_sensitive());
    int x = 0, y = 0;
    b.translate_coordinates(*view->entries()[0], 0, 0, x, y);
    tops.push_back(y);
    return false;
  });
  EXPECT_EQ(icons, (std::vector<std::pair<std::string, bool>>{
                       {S::current().back(), false}, {S::current().forward(), false}, {S::current().refresh(), true}}));
  EXPECT_TRUE(std::all_of(tops.begin(), tops.end(), [&](int y) { return y == tops.front(); })) << "one row";
  auto* share = dynamic_cast<ulo::UloListTile*>(view->entries()[1]);
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->titleLabel()->get_text(), "share url");
  testing::gtk::screenshot(window, std::string("web-page-menu-") + (GetParam() ? "dark" : "light"));
  // Reload closes the menu with its choice; a disabled icon does nothing.
  std::vector<Gtk::Button*> buttons = testing::gtk::shown<Gtk::Button>(*view->entries()[0]);
  ASSERT_EQ(buttons.size(), 3u);
  // Spread over the menu's width: the first at its start, the last at its end, equal gaps between.
  Gtk::Widget& row = *view->entries()[0];
  int x0 = 0, x1 = 0, x2 = 0, y = 0;
  buttons[0]->translate_coordinates(row, 0, 0, x0, y);
  buttons[1]->translate_coordinates(row, 0, 0, x1, y);
  buttons[2]->translate_coordinates(row, 0, 0, x2, y);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(x2 + buttons[2]->get_allocated_width(), row.get_allocated_width());
  EXPECT_NEAR(x1 - (x0 + buttons[0]->get_allocated_width()), x2 - (x1 + buttons[1]->get_allocated_width()), 1);
  testing::gtk::pointerClick(*buttons[0]);
  EXPECT_NE(ulo::openUloMenu(window), nullptr) << "back is off";
  testing::gtk::pointerClick(*buttons[2]);
  EXPECT_EQ(ulo::openUloMenu(window), nullptr);
}

// The menu's arrows and reload are named in the interface's language, as its share row is.
TEST(WebViewActions, TheIconsAreNamedInTheInterfaceLanguage) {
  S::load(l10n::Locale{"de", std::nullopt, std::nullopt});
  std::vector<std::string> names;
  for (const auto& icon : webViewActions(WebViewState{}).front().children) names.push_back(icon.text);
  EXPECT_EQ(names, (std::vector<std::string>{S::current().back(), "Vorwärts", S::current().refresh()}));
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
}

INSTANTIATE_TEST_SUITE_P(Themes, WebPageTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace murmel::web_page
