// The sign-in pages and the account switch dialog inside the root view, against the fake service: the
// pages in the light and the dark theme, the cookie page's checks, the retry dialog, a cookie sign-in,
// the switch to a second stored account, sign-out. Pictures go to test-artifacts/signin-*.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/authentication/authentication.h"
#include "murmel/authentication/login_users.h"
#include "murmel/db/local_database.h"
#include "murmel/l10n/s.h"
#include "murmel/login/login.h"
#include "murmel/login/login_pages.h"
#include "murmel/login/switch_dialog.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/services/message_service.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/startup/app_globals.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/fake_service.h"
#include "recorded_cookies.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/widgets/custom_text_field.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/widgets/small_controls.h"
#include "plugins/fake_webview_window.h"

#include <array>

namespace murmel {
namespace {

namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

const std::string kAnnCookie = "guest_id=v1%3A1; ct0=c0ffee01; auth_token=ann-secret-token";
const std::string kBobCookie = "guest_id=v1%3A2; ct0=c0ffee02; auth_token=bob-secret-token";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string bobsHomePage() {
  std::string page = FakeService::fixture("home.html");
  page = replaceAll(page, "1500000000000000001", "1500000000000000002");
  page = replaceAll(page, "murmel_user", "bob_builds");
  return replaceAll(page, "Murmel User", "Bob Example");
}

Gtk::Widget* byName(Gtk::Widget& root, const std::string& name) {
  return gtk::find<Gtk::Widget>(root, [&](Gtk::Widget& w) { return w.get_name() == name && w.is_visible(); });
}

class SignInPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk::initToolkit();
    appGlobals().isFullEdition = true;
    appGlobals().isCheckVersion = false;
    registerCoreScreens();
  }

  void SetUp() override {
    // A new account's dark theme is the light "Fresh Sky": before signing in and for both accounts the
    // dark theme is "Dark Ocean" (1), so that the dark pictures show the dark theme.
    for (const std::string prefix : {"", "1500000000000000001.", "1500000000000000002."}) {
      prefs->setInt(prefix + "darkThemeId", 1);
    }
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
        loginUserStoreProvider.overrideWithValue(accounts),
        webviewWindowProvider.overrideWithValue(std::static_pointer_cast<plugins::WebviewWindow>(webview)),
        connectivitySourceProvider.overrideWithValue(std::make_shared<test::FixedConnectivity>()),
        brightnessSourceProvider.overrideWithValue(brightness),
        api::operationTableProvider.overrideWithValue(FakeService::fixture("operations.json")),
        packageInfoReaderProvider.overrideWithValue(
            []() -> async::Task<PackageInfo> { co_return PackageInfo{"Murmel", "murmel", "1.0.0", "1"}; })});
    window.set_default_size(800, 980);
    window.move(0, 0);
    app = Gtk::make_managed<BrindleApp>(*container);
    window.add(*app);
    window.show_all();
    ASSERT_TRUE(waitFor([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  }

  bool waitFor(const std::function<bool()>& done) { return testing::runUntil(done, 5'000'000); }
  router::Router& router() { return app->routerView()->router(); }
  const AuthenticationState& authState() { return container->read(authenticationStateProvider); }

  // Both themes of what is shown now.
  void pictures(const std::string& name) {
    gtk::screenshot(window, "signin-" + name + "-light");
    brightness->change(ulo::Brightness::dark);
    testing::runUntilIdle();
    EXPECT_EQ(container->read(brindleThemeProvider).themeData().colorScheme.brightness, ulo::Brightness::dark)
        << name << ": the dark picture would show the light theme";
    gtk::screenshot(window, "signin-" + name + "-dark");
    brightness->change(ulo::Brightness::light);
    testing::runUntilIdle();
  }
  Gtk::Button* button(const std::string& label) { return gtk::findButton(window, label); }
  std::vector<std::string> homeCookies() { return test::cookiesSentTo(service, "/home"); }

  FakeService service;
  testing::ScopedServiceUrl serviceUrl{service.url()};
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::shared_ptr<db::LoginUserStore> accounts =
      std::make_shared<db::LoginUserStore>(db::openLocalDatabase(dir.path()), secrets);
  std::shared_ptr<plugins::test::FakeWebviewWindow> webview = std::make_shared<plugins::test::FakeWebviewWindow>();
  std::shared_ptr<test::SwitchableBrightness> brightness = std::make_shared<test::SwitchableBrightness>();
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  BrindleApp* app = nullptr;
};

TEST_F(SignInPagesTest, CookieSignInSwitchAndSignOut) {
  pictures("desktop-login");
  auto* cookieIcon = dynamic_cast<Gtk::Button*>(byName(window, "cookie-icon"));
  ASSERT_NE(cookieIcon, nullptr);
  // The logo and the cookie come from the program's own bundle of pictures.
  int drawn = 0;
  gtk::find<SvgPicture>(window, [&](SvgPicture& picture) {
    EXPECT_TRUE(picture.loaded());
    ++drawn;
    return false;
  });
  EXPECT_EQ(drawn, 2);
  ASSERT_EQ(button("Twitter Cookies Login"), nullptr);
  gtk::pointerClick(*cookieIcon);
  testing::runUntilIdle();
  ASSERT_NE(button("Twitter Cookies Login"), nullptr);
  gtk::screenshot(window, "signin-desktop-login-cookie-entry");
  gtk::pointerClick(*button("Twitter Cookies Login"));
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a/login_cookies?transition=fade"; }));
  testing::runUntilIdle();
  pictures("cookie-page");

  gtk::pointerClick(*button(" How To Get Cookies ?"));
  ASSERT_TRUE(waitFor([&] { return byName(window, "cookie-help") != nullptr; }));
  gtk::screenshot(window, "signin-cookie-help");
  gtk::pressKey(window, GDK_KEY_Escape);
  ASSERT_TRUE(waitFor([&] { return byName(window, "cookie-help") == nullptr; }));

  // Nine characters are refused before anything is sent.
  auto* field = gtk::find<CustomTextField>(window, [](CustomTextField&) { return true; });
  ASSERT_NE(field, nullptr);
  field->setText("auth_toke");
  gtk::pointerClick(*button(S().loginWithTwitter()));
  ASSERT_TRUE(waitFor([&] { return app->overlay().currentMessageBar() != nullptr; }));
  EXPECT_EQ(app->overlay().currentMessageBar()->bar().text, "invalid Value");
  gtk::screenshot(window, "signin-cookie-invalid-value");
  EXPECT_TRUE(homeCookies().empty());
  app->overlay().currentMessageBar()->close();

  // The service refuses the session: the retry question, then "logout" ends signed out.
  service.enqueue("GET", "/home", Reply::code(401));
  field->setText(kAnnCookie);
  gtk::pointerClick(*button(S().loginWithTwitter()));
  ASSERT_TRUE(waitFor([&] { return app->overlay().dialogCount() == 1; }));
  testing::runUntilIdle();
  pictures("retry-dialog");
  gtk::pointerClick(*button("logout"));
  ASSERT_TRUE(waitFor([&] { return app->overlay().toastText() == std::optional<std::string>("Login error, Please try again "); }));
  // One notice at a time: the failure's bar waits behind the toast and shows when it has gone.
  EXPECT_EQ(app->overlay().currentMessageBar(), nullptr);
  ASSERT_EQ(app->overlay().queuedMessageBars(), 1u);
  EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
  gtk::screenshot(window, "signin-cookie-login-failed");

  // Now it signs in and opens home.
  gtk::pointerClick(*button(S().loginWithTwitter()));
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a?transition=fade"; }));
  ASSERT_TRUE(authState().isAuthenticated());
  EXPECT_EQ(authState().user()->screenName, "murmel_user");
  EXPECT_NE(homeCookies().back().find("auth_token=ann-secret-token"), std::string::npos);

  // A second stored account, and the switch to it.
  testing::runSync(container->read(loginUsersProvider.notifier())
                       .addUser(UserData{"1500000000000000002", "Bob Example", "bob_builds", std::nullopt}, kBobCookie));
  auto dialog = showSwitchDialog(*container);
  testing::runUntilIdle();
  EXPECT_EQ(byName(window, "delete-account") != nullptr, true);
  // The account signed in is marked by a person's outline.
  auto* current = dynamic_cast<Gtk::Button*>(byName(window, "current-account"));
  ASSERT_NE(current, nullptr);
  auto* mark = dynamic_cast<Gtk::Image*>(current->get_image());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(std::string(mark->property_icon_name().get_value()), "murmel-person-outline-symbolic");
  pictures("switch-dialog");
  auto* bobRow = byName(window, "account-1500000000000000002");
  ASSERT_NE(bobRow, nullptr);
  // The delete button on Bob's row asks about deleting him, and only that: the row's own click (the
  // switch's question) stays out.
  auto* bobDelete = gtk::find<Gtk::Button>(*bobRow, [](Gtk::Button& b) { return b.get_name() == "delete-account"; });
  ASSERT_NE(bobDelete, nullptr);
  gtk::pointerClick(*bobDelete);
  ASSERT_TRUE(waitFor([&] { return app->overlay().dialogCount() >= 2; }));
  testing::runUntilIdle();
  EXPECT_EQ(app->overlay().dialogCount(), 2u) << "the switch's question came with the delete question";
  Gtk::Widget* question = gtk::findLabel(window, S().ConfirmAccountDeletion());
  ASSERT_NE(question, nullptr);
  gtk::screenshot(window, "signin-switch-delete-question");
  // The question's own Cancel (the switch dialog under it has one too).
  Gtk::Button* cancel = nullptr;
  for (Gtk::Widget* at = question; at != nullptr && cancel == nullptr; at = at->get_parent())
    cancel = gtk::findButton(*at, S().cancel());
  ASSERT_NE(cancel, nullptr);
  gtk::pointerClick(*cancel);
  ASSERT_TRUE(waitFor([&] { return app->overlay().dialogCount() == 1; }));
  testing::runUntilIdle();
  gtk::pointerClick(*bobRow);
  ASSERT_TRUE(waitFor([&] { return app->overlay().dialogCount() == 2; }));
  testing::runUntilIdle();
  gtk::screenshot(window, "signin-switch-confirm");
  service.clearRequests();
  service.on("GET", "/home", Reply::html(bobsHomePage()));
  gtk::pointerClick(*button(S().confirm()));
  EXPECT_EQ(app->overlay().dialogCount(), 0u);
  ASSERT_TRUE(waitFor([&] { return authState().isAuthenticated() && authState().user()->screenName == "bob_builds"; }));
  // The service saw Bob's cookies, and nothing of Ann's after the switch.
  ASSERT_FALSE(homeCookies().empty());
  EXPECT_NE(homeCookies().back().find("auth_token=bob-secret-token"), std::string::npos);
  for (const auto& request : service.requests())
    EXPECT_EQ(request.header("cookie").value_or("").find("ann-secret-token"), std::string::npos) << request.path;
  EXPECT_EQ(container->read(authPreferencesProvider).cookie, kBobCookie);
  // The switch is done once the session names Bob; then home loads Bob's timeline.
  ASSERT_TRUE(waitFor([&] { return container->read(authPreferencesProvider).userId == "1500000000000000002"; }));
  testing::runUntilIdle();

  // Sign-out leads to the page after sign-out.
  testing::runSync(container->read(logoutProvider)->logout(), 5'000'000);
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a/desktop_login_cookie?transition=fade"; }));
  testing::runUntilIdle();
  // A sign-out is no failure, and the notices of the pages left went with them.
  EXPECT_EQ(app->overlay().currentMessageBar(), nullptr);
  EXPECT_EQ(app->overlay().queuedMessageBars(), 0u);
  EXPECT_EQ(app->overlay().toastText(), std::nullopt);
  pictures("after-sign-out");
  EXPECT_EQ(webview->clears, 2) << "the switch and the sign-out each clear the web view's data";

  router().goNamed("login", {}, {{"transition", "fade"}});
  testing::runUntilIdle();
  pictures("login-page");
}

// The cookie field is padded by 20 on every side: 20 + 20 under the help button, and 20 to either side of
// the form's column.
TEST_F(SignInPagesTest, TheCookieFieldIsPaddedByTwentyOnEverySide) {
  router().goNamed("login_cookies", {}, {{"transition", "fade"}});
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a/login_cookies?transition=fade"; }));
  Gtk::Widget* field = nullptr;
  Gtk::Button* help = nullptr;
  ASSERT_TRUE(waitFor([&] {
    field = gtk::find<Gtk::Widget>(
        window, [](Gtk::Widget& w) { return w.is_visible() && w.get_style_context()->has_class("cookie-field"); });
    help = button(" How To Get Cookies ?");
    return field != nullptr && help != nullptr && field->get_allocated_height() > 1;
  }));
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  EXPECT_EQ((std::array<int, 4>{field->get_margin_start(), field->get_margin_top(), field->get_margin_end(),
                                field->get_margin_bottom()}),
            (std::array<int, 4>{20, 20, 20, 20}));
  Gtk::Widget* column = field->get_parent();
  ASSERT_NE(column, nullptr);
  int helpX = 0, helpY = 0, fieldX = 0, fieldY = 0;
  ASSERT_TRUE(help->translate_coordinates(*column, 0, 0, helpX, helpY));
  ASSERT_TRUE(field->translate_coordinates(*column, 0, 0, fieldX, fieldY));
  EXPECT_EQ(fieldY - (helpY + help->get_allocated_height()), 20 + 20) << "the gap under the help, then the padding";
  EXPECT_EQ(fieldX, 20);
  EXPECT_EQ(column->get_allocated_width() - (fieldX + field->get_allocated_width()), 20);
  pictures("cookie-field-padding");
}

// The cookie field's hint is grey 400 on the cookie page, in both themes: no style of the page tints it.
TEST_F(SignInPagesTest, CookieHintIsGrey400InBothThemes) {
  router().goNamed("login_cookies", {}, {{"transition", "fade"}});
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a/login_cookies?transition=fade"; }));
  Gtk::Label* hint = nullptr;
  ASSERT_TRUE(waitFor([&] {
    hint = gtk::find<Gtk::Label>(window, [](Gtk::Label& label) {
      return label.is_visible() && label.get_style_context()->has_class("custom-text-field-hint");
    });
    return hint != nullptr;
  }));
  // The program's sheet of each theme, as the window has it.
  BrindleThemeCssProvider sheet;
  for (const ulo::Brightness theme : {ulo::Brightness::light, ulo::Brightness::dark}) {
    const std::string name = theme == ulo::Brightness::dark ? "dark" : "light";
    brightness->change(theme);
    ASSERT_TRUE(sheet.apply(theme == ulo::Brightness::dark ? testing::builtInDarkTheme() : testing::builtInLightTheme()));
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    const Gdk::RGBA color = hint->get_style_context()->get_color(hint->get_state_flags());
    EXPECT_EQ(color.to_string(), "rgb(189,189,189)") << name;
    gtk::screenshot(window, "signin-cookie-hint-" + name);
  }
  brightness->change(ulo::Brightness::light);
  testing::runUntilIdle();
}

// The cookie help is the full-screen gallery of its one picture, dismissed by dragging the picture away;
// the page after sign-out shows no failure notice over its button.
TEST_F(SignInPagesTest, PolishControlsSitOnTheirOwnSurface) {
  router().goNamed("login_cookies", {}, {{"transition", "fade"}});
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a/login_cookies?transition=fade"; }));
  testing::runUntilIdle();
  // The help is the full-screen gallery of its one picture: a click on the picture keeps it, dragging the
  // picture down dismisses it.
  gtk::pointerClick(*button(" How To Get Cookies ?"));
  ASSERT_TRUE(waitFor([&] { return byName(window, "cookie-help-picture") != nullptr; }));
  gtk::waitForPaint(window);
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(window, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  EXPECT_NE(gtk::find<ulo::BrindleDismissible>(window, [](auto&) { return true; }), nullptr);
  EXPECT_EQ(gtk::find<Gtk::Button>(*byName(window, "cookie-help"), [](auto&) { return true; }), nullptr)
      << "no close button";
  Gtk::Widget* picture = byName(window, "cookie-help-picture");
  EXPECT_GE(gallery->get_allocated_width(), picture->get_allocated_width());
  pictures("cookie-help");
  gtk::pointerClick(*picture);
  testing::runUntilIdle();
  ASSERT_NE(byName(window, "cookie-help"), nullptr) << "a click on the picture keeps the gallery";
  // A press beside the picture closes the gallery only as a tap: one dragged away is no tap.
  gtk::pointerDrag(*gallery, 10, 10, 200, 20);
  testing::runUntilIdle();
  ASSERT_NE(byName(window, "cookie-help"), nullptr) << "a drag from beside the picture keeps the gallery";
  const int h = picture->get_allocated_height();
  gtk::pointerDrag(*picture, picture->get_allocated_width() / 2, h / 2, picture->get_allocated_width() / 2, h);
  ASSERT_TRUE(waitFor([&] { return byName(window, "cookie-help") == nullptr; })) << "dragged away";

  // A failed sign-in's notice does not follow the user to the page after sign-out.
  (void)container->read(messageServiceProvider)->showText("authentication failed, please try again");
  testing::runUntilIdle();
  router().goNamed("desktop_login_cookie", {}, {{"transition", "fade"}});
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a/desktop_login_cookie?transition=fade"; }));
  testing::runUntilIdle();
  EXPECT_EQ(app->overlay().currentMessageBar(), nullptr);
  EXPECT_EQ(app->overlay().noticeRoom(), 0);
}

// The desktop pages as laid out: no room kept for the hidden "Twitter Cookies Login" button, the states
// changed at once, and on the page after sign-out the cookie a picture that is no control.
TEST_F(SignInPagesTest, TheDesktopPagesKeepTheirColumnsAndSwitchStatesAtOnce) {
  auto* page = gtk::find<LoginDesktopPage>(window, [](LoginDesktopPage&) { return true; });
  ASSERT_NE(page, nullptr);
  auto* start = gtk::find<LoginButton>(*page, [](LoginButton&) { return true; });
  Gtk::Widget* icon = byName(*page, "cookie-icon");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(button("Twitter Cookies Login"), nullptr);
  Gtk::Widget* column = icon->get_parent();
  ASSERT_NE(column, nullptr);
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  // The flexible gap over the login button and the one under the cookie are one share each.
  const int border = static_cast<int>(dynamic_cast<Gtk::Container&>(*column).get_border_width());
  int x = 0, startY = 0, iconY = 0;
  ASSERT_TRUE(start->translate_coordinates(*column, 0, 0, x, startY));
  ASSERT_TRUE(icon->translate_coordinates(*column, 0, 0, x, iconY));
  const int above = startY - border;
  const int below = column->get_allocated_height() - border - (iconY + icon->get_allocated_height());
  EXPECT_GT(above, 0);
  EXPECT_NEAR(below, above, 1) << "room under the cookie for a button that is not shown";

  auto* frame = gtk::find<AuthStateFrame>(*page, [](AuthStateFrame&) { return true; });
  ASSERT_NE(frame, nullptr);
  auto& auth = container->read(authenticationStateProvider.notifier());
  for (const auto& [state, child] : std::vector<std::pair<AuthenticationState, std::string>>{
           {AuthenticationState::awaitingAuthentication(), "awaiting"},
           {AuthenticationState::unauthenticated(), "content"}}) {
    auth.set(state);
    EXPECT_EQ(frame->get_visible_child_name(), child);
    EXPECT_FALSE(frame->get_transition_running()) << child << " faded in instead of shown at once";
    testing::runUntilIdle();
  }

  router().goNamed("desktop_login_cookie", {}, {{"transition", "fade"}});
  ASSERT_TRUE(waitFor([&] { return gtk::find<LoginDesktopPageCookie>(window, [](auto&) { return true; }) != nullptr; }));
  auto* after = gtk::find<LoginDesktopPageCookie>(window, [](auto&) { return true; });
  Gtk::Widget* cookie = byName(*after, "cookie-picture");
  ASSERT_NE(cookie, nullptr) << "the cookie picture of the page after sign-out";
  for (Gtk::Widget* up = cookie; up != nullptr; up = up->get_parent())
    EXPECT_EQ(dynamic_cast<Gtk::Button*>(up), nullptr) << "the cookie is a control that does nothing";
  int focusStops = 0;
  gtk::find<Gtk::Widget>(*after, [&](Gtk::Widget& w) {
    if (w.get_can_focus() && w.is_visible()) ++focusStops;
    return false;
  });
  EXPECT_EQ(focusStops, 1) << "only the \"Twitter Cookies Login\" button";
}

// The desktop page's web-view sign-in: the window opens on the service's login page; closing it before a
// sign-in brings the page back so that it can start again.
TEST_F(SignInPagesTest, ClosingTheSignInWindowLetsThePageStartAgain) {
  auto* page = gtk::find<LoginDesktopPage>(window, [](LoginDesktopPage&) { return true; });
  ASSERT_NE(page, nullptr);
  // Whether a web view can open is asked once the page has been drawn (the question loads WebKit).
  ASSERT_TRUE(waitFor([&] { return page->webviewAvailable().has_value(); }));
  EXPECT_EQ(page->webviewAvailable(), std::optional<bool>(true));
  auto* start = gtk::find<LoginButton>(*page, [](LoginButton&) { return true; });
  ASSERT_NE(start, nullptr);
  gtk::pointerClick(start->button());
  EXPECT_TRUE(page->started());
  ASSERT_TRUE(waitFor([&] { return webview->last != nullptr; }));
  EXPECT_EQ(webview->last->launched, std::vector<std::string>{service.url() + "/login"});
  webview->last->closeByUser();
  ASSERT_TRUE(waitFor([&] { return !page->started(); }));
  gtk::pointerClick(start->button());
  ASSERT_TRUE(waitFor([&] { return webview->created.size() == 2; }));
  // With the session's cookies on the page the next check signs in and goes home.
  webview->last->cookies = {{"ct0", "c0ffee01", "127.0.0.1"},
                            {"auth_token", "ann-secret-token", "127.0.0.1", "/", {}, true, true}};
  ASSERT_TRUE(waitFor([&] { return router().location() == "/a?transition=fade"; }));
  EXPECT_TRUE(webview->last->closed);
}

}  // namespace
}  // namespace murmel
