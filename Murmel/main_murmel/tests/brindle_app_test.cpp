// The root view under Xvfb: the client starts on the splash page and goes on to the sign-in page when
// no session is stored; switching branches keeps each branch's own pages; the theme follows the
// platform brightness. Pictures go to test-artifacts/.

#include "murmel/main/brindle_app.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/app_router/navigator_keys.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/main/murmel_app.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/l10n/catalogues.h"
#include "murmel/l10n/s.h"
#include "murmel/settings/locale_preferences.h"
#include "murmel/startup/app_globals.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

// Shows a BrindleApp in a real window, on a container whose platform providers are replaced by
// fakes. A test first sets its preferences and `secretStore`, then calls start(), then fulfils
// `package`: until that happens the initialisation waits and the router stays on the splash page.
// GTK's settings belong to the whole process, so a test that turns animations on has to turn them
// off again.
class BrindleAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // gtk_init_check is the C entry point and knows nothing of gtkmm; this call registers the C++
    // wrapper types that the widgets below rely on.
    Gtk::Main::init_gtkmm_internals();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    // With animations off a new theme shows at once, which keeps the pictures steady; the fade
    // test turns them on for itself.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    appGlobals().isFullEdition = true;
    appGlobals().isCheckVersion = false;
    registerCoreScreens();
  }

  // Returns once the window has drawn a frame. The stores and overrides are read while the
  // container is built, so whatever a test wants in them must be there before this call.
  void start(bool storedSession) {
    if (storedSession) {
      // The cookie and the user id together make up the stored session: with them the start ends
      // at /a, without them at the sign-in page.
      testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
      prefs->setString(kUserIdKey, "42");
    }
    // `secretStore`, when set, takes the place of `secrets` altogether, so a cookie stored above
    // would then not be seen. The package reader awaits the fixture's promise through `this`,
    // which lets a test fulfil it long after the app was built.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs),
        secretStoreProvider.overrideWithValue(secretStore ? secretStore : std::shared_ptr<secrets::SecretStore>(secrets)),
        connectivitySourceProvider.overrideWithValue(std::make_shared<test::FixedConnectivity>()),
        brightnessSourceProvider.overrideWithValue(brightness),
        packageInfoReaderProvider.overrideWithValue([this]() -> async::Task<PackageInfo> {
          co_return co_await package.future();
        }),
        userLoaderProvider.overrideWithValue([]() -> async::Task<std::optional<UserData>> {
          co_return UserData{"42", "Ann", "ann", std::nullopt};
        })});
    window.set_default_size(800, 980);
    app = Gtk::make_managed<BrindleApp>(*container);
    window.add(*app);
    window.show_all();
    settle();
  }

  // Lets the main loop run until the window has drawn what changed.
  void settle() {
    // Pending work runs first, so that the frame counted below already contains its changes.
    testing::runUntilIdle();
    int frames = 0;
    // The final `true` connects the handler after the window's own drawing, so a frame counts only
    // when its content is done; returning false lets the drawing go on as usual.
    auto drawn = window.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          ++frames;
          return false;
        },
        true);
    // An unchanged window need not draw again by itself, and the wait below would then run to its
    // time limit.
    window.queue_draw();
    (void)testing::runUntil([&] { return frames > 0; });
    // The handler holds `frames` by reference and must be gone before this function returns.
    drawn.disconnect();
    testing::runUntilIdle();
  }

  router::Router& router() { return app->routerView()->router(); }
  // The text of the plain page shown in branch `index`.
  std::string shownScreen(int index) {
    router::NavigatorView* view = app->routerView()->branchView(index);
    Gtk::Widget* page = view->widgetFor(*view->visibleRoute());
    // Only direct children are looked at. The first label gives the result; a box without one
    // gives "(a page of its own)", and a page that is no box gives an empty string.
    auto* box = dynamic_cast<Gtk::Box*>(page);
    if (box == nullptr) return "";
    for (Gtk::Widget* child : box->get_children()) {
      if (auto* label = dynamic_cast<Gtk::Label*>(child)) return label->get_text();
    }
    return "(a page of its own)";
  }
  // Walks the whole widget tree for the name "branch-<index>", so railButton(1) looks for
  // "branch-1". Returns null when no widget has it, which the loops over the rail use as their
  // end.
  Gtk::Button* railButton(int index) {
    Gtk::Button* found = nullptr;
    std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
      if (widget.get_name() == "branch-" + std::to_string(index)) found = dynamic_cast<Gtk::Button*>(&widget);
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) visit(*child);
      }
    };
    visit(*app);
    return found;
  }

  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::shared_ptr<secrets::SecretStore> secretStore;  // in place of `secrets` when set
  std::shared_ptr<test::SwitchableBrightness> brightness = std::make_shared<test::SwitchableBrightness>();
  async::Promise<PackageInfo> package;
  // Declared before `window` on purpose of order: members are destroyed last to first, so the
  // window and the app in it go while the container they refer to still exists.
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  // Owned by `window` as a managed widget, so it is not deleted here; null until start() has run.
  BrindleApp* app = nullptr;
};

TEST_F(BrindleAppTest, StartsOnTheSplashPageThenGoesToTheSignInPageWithoutASession) {
  start(false);
  // `package` is not fulfilled yet, which holds the router here for as long as the test needs.
  EXPECT_EQ(router().location(), "/a/splash?transition=fade&redirect=null");
  EXPECT_EQ(app->title(), "Murmel");
  EXPECT_EQ(rootViewHandle().overlay(), &app->overlay());
  EXPECT_TRUE(testing::xvfb::screenshot("core-nav-splash").has_value());

  package.setValue(PackageInfo{"Murmel Test", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  settle();
  EXPECT_EQ(container->read(applicationStateProvider), ApplicationState::initialized);
  router::NavigatorView* home = app->routerView()->branchView(0);
  EXPECT_EQ(home->widgetFor(*home->visibleRoute())->get_name(), "LoginDesktopPage");
  EXPECT_TRUE(testing::xvfb::screenshot("core-nav-login").has_value());

  EXPECT_EQ(app->title(), "Murmel") << "the device information is read, not watched";
  // The brightness matters here only because its change makes the app rebuild, and the rebuild
  // picks up the name from the package information.
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  EXPECT_EQ(app->title(), "Murmel Test") << "a rebuild after the initialisation takes the package's name";
}

// The rail stands beside the sign-in page too; while nobody is signed in, each of its destinations leads
// back to the sign-in page (no page of an account opens without one). Its destinations stand in one column
// in the branches' order. Pictures core-nav-login-rail-*.png.
TEST_F(BrindleAppTest, TheRailStandsBesideTheSignInPageAndEveryDestinationLeadsBackThere) {
  start(false);
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  settle();
  router::NavigatorView* home = app->routerView()->branchView(0);
  // One column in the branches' order, each destination right under the one before, the last (settings)
  // too, though the window has room below them all.
  struct Place {
    // Window coordinates: `x` is the middle of the button and `y` its top edge, so buttons of
    // unequal width still agree when they are centred on one line.
    int x, y, height;
  };
  std::vector<Place> places;
  // The number of places found so far is the next index to ask for: after five buttons the loop
  // looks for "branch-5", and it ends at the first index without a button.
  for (Gtk::Button* destination = railButton(0); destination != nullptr;
       destination = railButton(static_cast<int>(places.size()))) {
    int x = 0, y = 0;
    ASSERT_TRUE(destination->translate_coordinates(window, 0, 0, x, y));
    places.push_back({x + destination->get_allocated_width() / 2, y, destination->get_allocated_height()});
  }
  // Besides the count, this guards the uses of places[0], places[1] and back() below.
  ASSERT_GE(places.size(), 13u);
  for (std::size_t i = 1; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(places[i].x, places[0].x) << "out of the column";
    // The gap runs from the bottom of one button to the top of the next and must equal the first
    // gap. With tops at 0, 44 and 88 and heights of 40, both gaps are 4.
    EXPECT_EQ(places[i].y - (places[i - 1].y + places[i - 1].height), places[1].y - (places[0].y + places[0].height))
        << "not right under the destination before";
  }
  // Even gaps prove something only if there is space to spare: with over 100 pixels free at the
  // bottom, a last button pushed down there would stand out by its larger gap.
  EXPECT_LT(places.back().y + places.back().height + 100, window.get_allocated_height()) << "no room to spare below";
  for (int branch = 0;; ++branch) {
    // Looked up afresh on each turn, so no button pointer has to outlive the click and the redraw.
    Gtk::Button* destination = railButton(branch);
    if (destination == nullptr) {
      EXPECT_GE(branch, 13) << "the rail's destinations";
      break;
    }
    SCOPED_TRACE(branch);
    ASSERT_TRUE(destination->get_mapped()) << "the rail is hidden";
    testing::gtk::pointerClick(*destination);
    settle();
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // leaves the query part open.
    EXPECT_EQ(router().location().rfind("/a/desktop_login", 0), 0u) << router().location();
    EXPECT_EQ(home->widgetFor(*home->visibleRoute())->get_name(), "LoginDesktopPage");
  }
  EXPECT_TRUE(testing::xvfb::screenshot("core-nav-login-rail-light").has_value());
  brightness->change(ulo::Brightness::dark);
  settle();
  EXPECT_TRUE(testing::xvfb::screenshot("core-nav-login-rail-dark").has_value());
}

TEST_F(BrindleAppTest, SwitchingBranchesKeepsEachBranchsOwnStack) {
  start(true);
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a?transition=fade"; }));
  router().goNamed("user", {{"screenName", "bob"}});
  settle();
  router::NavigatorView* home = app->routerView()->branchView(0);
  // Kept to compare identity later: a page built anew would have the same location but another
  // address.
  Gtk::Widget* userPage = home->widgetFor(*home->visibleRoute());
  EXPECT_EQ(shownScreen(0), "(a page of its own)") << "the user page, no longer a page naming its screen";

  ASSERT_NE(railButton(1), nullptr);
  testing::gtk::pointerClick(*railButton(1));
  settle();
  EXPECT_EQ(router().location(), "/mysearch");
  EXPECT_EQ(shownScreen(1), "(a page of its own)") << "the search page, no longer a page naming its screen";
  EXPECT_TRUE(testing::xvfb::screenshot("core-nav-search-branch").has_value());

  ASSERT_NE(railButton(0), nullptr);
  testing::gtk::pointerClick(*railButton(0));
  settle();
  EXPECT_EQ(router().location(), "/a/user/bob");
  // The location alone would also be right for a rebuilt page; the same widget shows that the
  // branch kept its state.
  EXPECT_EQ(home->widgetFor(*home->visibleRoute()), userPage) << "the branch came back with its own page";
  // The branch's first page with the user page on top of it.
  EXPECT_EQ(router().branchPages(0).size(), 2u);

  testing::gtk::pointerClick(*railButton(0));  // the branch already shown: back to its first page
  settle();
  EXPECT_EQ(router().location(), "/a");
  EXPECT_EQ(router().branchPages(1).size(), 1u) << "the other branch kept its page";
}

TEST_F(BrindleAppTest, TheThemeFollowsThePlatformBrightness) {
  start(false);
  EXPECT_EQ(app->themeMode(), ulo::Brightness::light);
  EXPECT_EQ(app->themeName(), "Fresh Sky");
  // The package information is still awaited, so this also shows that the theme follows the
  // platform while the splash page is up.
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  EXPECT_EQ(app->themeMode(), ulo::Brightness::dark);
  EXPECT_EQ(app->themeName(), "Fresh Sky") << "an account that never chose a theme has Fresh Sky in the dark too";
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  settle();
  EXPECT_TRUE(testing::xvfb::screenshot("core-nav-login-dark").has_value());
}

TEST(ThemeFadeCurve, TheOldPictureFadesOutLinearlyOver200Milliseconds) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  EXPECT_EQ(ThemeFade::kDuration, milliseconds(200));
  // The values follow 1 - elapsed / 200 ms, held between 0 and 1: 50 ms gives 0.75, while -5 µs
  // stays at 1 and 450 ms at 0. Milliseconds convert to microseconds without loss, so both units
  // can stand in one list.
  const std::vector<std::pair<microseconds, double>> cases = {
      {microseconds(-5), 1.0}, {milliseconds(0), 1.0},   {milliseconds(50), 0.75},
      {milliseconds(100), 0.5}, {milliseconds(150), 0.25}, {milliseconds(200), 0.0}, {milliseconds(450), 0.0}};
  for (const auto& [elapsed, opacity] : cases) EXPECT_DOUBLE_EQ(ThemeFade::opacityAt(elapsed), opacity) << elapsed.count();
}

// A new theme fades in: the window's last picture lies over it and fades out frame by frame, over 200 ms
// of the frame clock, then goes.
TEST_F(BrindleAppTest, ANewThemeFadesInOverTheWindowsLastPicture) {
  prefs->setInt("darkThemeId", 2);  // "Mystic Night" in the dark
  // Needed for the fade to run at all; with animations off running() would be false right after
  // the change.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  start(false);
  EXPECT_FALSE(app->themeFade().running());
  brightness->change(ulo::Brightness::dark);  // the picture is taken now; the frames come later
  // The main loop has not run since the change, so these two checks also show that the theme and
  // the fade are switched within the call itself.
  EXPECT_EQ(app->themeName(), "Mystic Night");
  EXPECT_TRUE(app->themeFade().running());
  std::vector<std::pair<std::int64_t, double>> frames;  // frame time, opacity of the old picture
  auto drawn = app->signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        // The frame clock's time is recorded rather than the wall clock's, because the fade is
        // measured on the frame clock.
        if (auto clock = app->get_frame_clock()) frames.emplace_back(clock->get_frame_time(), app->themeFade().opacity());
        return false;
      },
      true);
  bool shotBetween = false;  // a picture of the window half way, for the eye
  ASSERT_TRUE(testing::runUntil([&] {
    const double o = app->themeFade().opacity();
    // Between 0.8 and 0.2 means 40 to 160 ms into the fade. Once a picture has succeeded no
    // further one is taken, and a run that misses the range does not fail, as the flag is not
    // asserted.
    if (!shotBetween && o > 0.2 && o < 0.8) shotBetween = testing::xvfb::screenshot("core-theme-fading-to-dark").has_value();
    return !app->themeFade().running();
  }));
  // Stops the recording here, so that later redraws add no frames to the ones judged below.
  drawn.disconnect();
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  // One frame alone would have no span and nothing to compare it with.
  ASSERT_GE(frames.size(), 2u);
  EXPECT_DOUBLE_EQ(frames.front().second, 1.0) << "the first frame shows the old picture whole";
  bool between = false;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    // Equal neighbours are allowed, since two frames may show the same opacity; it must just never
    // rise again.
    EXPECT_LE(frames[i].second, frames[i - 1].second) << i;
    between = between || (frames[i].second > 0 && frames[i].second < 1);
  }
  EXPECT_TRUE(between) << "frames in between show both";
  // Frame times are in microseconds: from 1,000,000 to 1,190,000 is 190 ms, which passes the limit
  // of 180 ms below.
  const double spanMs = static_cast<double>(frames.back().first - frames.front().first) / 1000.0;
  EXPECT_GE(spanMs, 200.0 - 20.0);
  settle();
  EXPECT_TRUE(testing::xvfb::screenshot("core-theme-faded-in-dark").has_value());

  // Back to the light theme: the same fade the other way.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  brightness->change(ulo::Brightness::light);
  // Asked at once: the page's colours glide for 250 ms, and a loop run until idle can outlast the fade.
  EXPECT_TRUE(app->themeFade().running());
  ASSERT_TRUE(testing::runUntil([&] { return !app->themeFade().running(); }));
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  settle();
  EXPECT_TRUE(testing::xvfb::screenshot("core-theme-faded-in-light").has_value());
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  // Lets the start run past its wait on `package` before the fixture is torn down.
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
}

// With the desktop's animations off the new theme shows at once.
TEST_F(BrindleAppTest, WithoutAnimationsANewThemeShowsAtOnce) {
  prefs->setInt("darkThemeId", 2);
  start(false);
  // The same change and theme as in the fade test; only the animation setting differs, still off
  // from the suite's set-up.
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  EXPECT_EQ(app->themeName(), "Mystic Night");
  EXPECT_FALSE(app->themeFade().running());
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
}

TEST_F(BrindleAppTest, TheRootRouterOpensNamedRoutesForTheServices) {
  start(false);
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  // Signs in by setting the state directly, with no stored session behind it.
  container->read(authenticationStateProvider.notifier())
      .set(AuthenticationState::authenticated(UserData{"42", "Ann", "ann", std::nullopt}));
  rootViewHandle().pushNamed("webview", {{"initialUrl", "https://example.org/"}});
  // No turn of the main loop is needed: the page is current as soon as pushNamed returns.
  EXPECT_EQ(router().currentPage()->screen, "WebviewPage");
  // The cast throws if the arguments hold another type, so this line checks their type as well as
  // the address.
  EXPECT_EQ(std::any_cast<const WebviewPageArgs&>(router().currentPage()->arguments).initialUrl, "https://example.org/");
}

// GTK's own texts (here the "Select All" of a text field's menu, through GTK's own catalogue) follow the
// chosen language, and come back to the desktop's with the system setting.
TEST_F(BrindleAppTest, TheToolkitsOwnTextsFollowTheInterfaceLanguage) {
  start(false);
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  // Read before a language is chosen, so it holds the desktop's own text; without a catalogue for
  // that language gettext returns "Select _All" itself.
  const std::string desktop = g_dgettext("gtk30", "Select _All");
  const std::vector<std::pair<std::string, std::string>> languages{
      {"DE", "_Alles auswählen"}, {"FR", "_Tout sélectionner"}, {"TW", "全選(_A)"}, {"", desktop}};
  // The order matters: the empty code, the system setting, comes last, so it has to undo a real
  // change, and the process is left with the desktop's language.
  for (const auto& [country, selectAll] : languages) {
    SCOPED_TRACE(country);
    container->read(localePreferencesProvider.notifier()).setLocaleLanguage(country);
    settle();
    EXPECT_EQ(g_dgettext("gtk30", "Select _All"), selectAll);
  }
}

// A desktop without a keyring: every call is refused as if no Secret Service ran.
class NoKeyring final : public secrets::SecretStore {
 public:
  async::Task<std::optional<std::string>> lookup(std::string) override {
    // The co_return after this line makes the function a coroutine, so the exception travels
    // through the task and reaches the caller where the task is awaited.
    if (!answers_) throw secrets::Unavailable("no keyring");
    co_return std::nullopt;
  }
  async::Task<void> store(std::string, std::string) override {
    if (!answers_) throw secrets::Unavailable("no keyring");
    co_return;
  }
  async::Task<void> clear(std::string) override {
    if (!answers_) throw secrets::Unavailable("no keyring");
    co_return;
  }

 private:
  // Nothing sets this to true, so every call ends in the exception.
  bool answers_ = false;
};

// What start-up has to tell (a damaged database set aside, one kept in memory, the sign-in kept in a file
// for want of a keyring) is told in the interface language, with the place it names.
TEST_F(BrindleAppTest, StartNoticesAreToldInTheInterfaceLanguage) {
  auto store = std::make_shared<secrets::FallbackSecretStore>(std::make_unique<NoKeyring>(), dir / "secrets.json");
  // Must come before start(), which picks the store for the container; set later it would have no
  // effect on the app.
  secretStore = store;
  start(false);
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  container->read(localePreferencesProvider.notifier()).setLocaleLanguage("DE");
  settle();
  (void)testing::runSync(store->lookup(kCookieKey));
  // The third message expected below depends on this: the refused lookup has moved the store over
  // to its file.
  ASSERT_TRUE(store->usingFallback());

  std::vector<db::DatabaseNotice> notices{
      {db::DatabaseNotice::Kind::setAside, "/data/murmel/default.sqlite.corrupt-1"},
      {db::DatabaseNotice::Kind::keptInMemory, "/data/murmel"}};
  // The list is emptied as it is told, which the check below confirms, so a second call with it
  // would have nothing left to say.
  tellStartupNotices(*container, notices);
  tellOfSecretFileFallback(*container);
  EXPECT_TRUE(notices.empty());
  std::vector<std::string> told;
  // One bar shows at a time, so each is read and closed to make way for the next. The loop ends
  // when no new bar appears within the time limit.
  while (testing::runUntil([&] { return app->overlay().currentMessageBar() != nullptr; }, 1'000'000)) {
    told.push_back(app->overlay().currentMessageBar()->bar().text);
    app->overlay().currentMessageBar()->close();
    testing::runUntilIdle();
    // Three messages are expected; a fourth is still recorded, so that the comparison fails, but
    // then the loop stops instead of following an endless queue.
    if (told.size() > 3) break;
  }
  // Comparing the whole list fixes the order too: the database notices as listed above, then the
  // one about the sign-in.
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Murmel konnte seine Datenbank nicht lesen und beginnt daher mit einer leeren. Die alte Datei "
                      "wurde als /data/murmel/default.sqlite.corrupt-1 aufbewahrt.",
                      "Murmel konnte seine Datenbank in /data/murmel nicht lesen, daher beginnt dieser Lauf mit einer "
                      "leeren, die nicht gespeichert wird.",
                      "Kein Schlüsselbund hat geantwortet, daher speichert Murmel deine Anmeldung in einer Datei in "
                      "seinem Datenordner, die nur dein Benutzer lesen kann."}));
  // The language reaches beyond this fixture, into GTK's texts for the whole process, so it goes
  // back to the system setting for the tests after this one.
  container->read(localePreferencesProvider.notifier()).setLocaleLanguage("");
  settle();
}

// Every glyph of every label shown is drawn from an installed font (none is left as a box), and for
// Arabic the whole window is laid out from the right.
TEST_F(BrindleAppTest, EachInterfaceLanguageRendersWithoutBoxesAndArabicRunsRightToLeft) {
  start(false);
  package.setValue(PackageInfo{"Murmel", "murmel", "1.0.0", "1"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a/desktop_login?transition=fade"; }));
  const std::vector<std::pair<std::string, std::string>> languages{
      {"ar", "SA"}, {"de", "DE"}, {"ja", "JP"}, {"ka", "GE"}, {"th", "TH"}, {"zh_TW", "TW"}};
  for (const auto& [name, country] : languages) {
    SCOPED_TRACE(name);
    container->read(localePreferencesProvider.notifier()).setLocaleLanguage(country);
    settle();
    EXPECT_EQ(l10n::localeName(app->locale()), name);
    // The expected text comes from the catalogue of that language, so a new wording there needs no
    // change here.
    EXPECT_EQ(S::current().loginWithTwitter(),
              *l10n::generatedCatalogues().find(name)->evaluate("loginWithTwitter", std::nullopt));
    EXPECT_EQ(app->get_direction(), name == "ar" ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
    int labels = 0, unknown = 0;
    std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
      // A widget that is not on screen is skipped with everything inside it, so only text a person
      // can see is counted.
      if (!widget.get_mapped()) return;
      if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && !label->get_text().empty()) {
        ++labels;
        unknown += pango_layout_get_unknown_glyphs_count(label->get_layout()->gobj());
      }
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) visit(*child);
      }
    };
    visit(*app);
    // Without a single label the count of unknown glyphs would be 0 as well and prove nothing.
    EXPECT_GT(labels, 0);
    EXPECT_EQ(unknown, 0) << "glyphs drawn as boxes";
    // The loop ends in the dark, so from the second language on the checks above run with the dark
    // theme.
    for (const auto brightness_ : {ulo::Brightness::light, ulo::Brightness::dark}) {
      brightness->change(brightness_);
      settle();
      EXPECT_TRUE(testing::xvfb::screenshot("l10n-login-" + name +
                                            (brightness_ == ulo::Brightness::light ? "-light" : "-dark"))
                      .has_value());
    }
  }
  container->read(localePreferencesProvider.notifier()).setLocaleLanguage("");
  settle();
  // The default direction holds for the whole process; left at right-to-left by Arabic, it would
  // turn the windows of later tests around.
  EXPECT_EQ(Gtk::Widget::get_default_direction(), Gtk::TEXT_DIR_LTR);
}

TEST(BrindleAppLocales, NineteenSupportedLocalesEnglishFirst) {
  std::vector<std::string> names;
  for (const auto& locale : BrindleApp::supportedLocales()) names.push_back(l10n::localeName(locale));
  // The order counts as well: English first, then the others alphabetically by name. A locale
  // added to the app has to be added here in the same place.
  EXPECT_EQ(names, (std::vector<std::string>{"en", "ar", "de", "es", "fi", "fr", "id", "ja", "ka", "ko", "ms", "no",
                                             "ru", "sv", "th", "tr", "zh_CN", "zh_HK", "zh_TW"}));
}

}  // namespace
}  // namespace murmel
