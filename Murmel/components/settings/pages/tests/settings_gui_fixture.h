/*
 * Runs the whole application in a real GTK window against replaced services, so that tests can
 * walk its pages without a network or a stored sign-in. SetUp fills the preferences, secrets and
 * database first, then builds the container with its overrides, and last the window with the app,
 * and waits for the start page. Tests then act on the window, call settle to let the work and the
 * painting finish, and look widgets up by name. A class that derives from the fixture must run
 * this SetUp before its own steps.
 */
#pragma once
// The client as the settings display tests run it: signed in, two stored accounts, captured tweets on the
// bookmarks branch, pictures drawn by the test, and helpers to find what is shown and draw it in the light
// and the dark theme.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/about/about_page.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/authentication/login_users.h"
#include "murmel/changelog/changelog_dialog.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/services/url_launcher.h"
#include "murmel/settings/action_button_order.h"
#include "murmel/settings/clear_page.h"
#include "murmel/settings/display_settings_page.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/settings/general_settings_page.h"
#include "murmel/settings/language_pages.h"
#include "murmel/settings/locale_preferences.h"
#include "murmel/settings/media_settings_page.h"
#include "murmel/settings/settings_page.h"
#include "murmel/settings/translate_preferences.h"
#include "murmel/startup/app_globals.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::test {


namespace gtk = testing::gtk;

// Captured tweets: one with pictures (marked sensitive, so that its cover shows) and two more.
inline std::vector<data::LegacyTweetData> cardTweets() {
  std::vector<data::LegacyTweetData> out;
  bool pictures = false;
  for (const auto& capture : data_test::tweetCaptures()) {
    std::vector<tarvix::TweetApiUtils> records;
    try {
      records = data_test::captureRecords(capture);
    } catch (...) {
      // A capture that cannot be read is passed over, so the result may be shorter or even empty;
      // callers cannot count on a fixed number.
      continue;
    }
    for (const auto& record : records) {
      if (!record.tweet || out.size() >= 3) continue;
      // A tweet that fails to convert costs only itself: the loop goes on with the next record of
      // the same capture.
      try {
        data::LegacyTweetData t = data::LegacyTweetData::fromV3(*record.tweet);
        // Only the first tweet with images is marked sensitive and moved to the front, wherever it
        // stood in the captures. A later one is treated like a tweet without images.
        if (!pictures && t.hasImages()) {
          pictures = true;
          t.possiblySensitive = true;
          out.insert(out.begin(), std::move(t));
        } else if (out.size() < 2) {
          out.push_back(std::move(t));
        }
      } catch (...) {
      }
    }
  }
  return out;
}

// The bookmarks branch shows three cards here, as a timeline would, in the theme in use.
inline void registerCardsPage() {
  registerScreen("BookMarkPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The card options take the theme by pointer, and the cards live on after this function
    // returns, so the theme cannot be an ordinary local.
    static const ulo::ThemeData theme = request.container->read(brindleThemeProvider).themeData();
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->set_name("cards-page");
    for (const data::LegacyTweetData& t : cardTweets()) {
      tweet::TweetCardOptions options;
      options.theme = &theme;
      options.isFromList = true;
      column->pack_start(*Gtk::make_managed<tweet::TweetCard>(*request.container, t, options), Gtk::PACK_SHRINK);
    }
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->add(*column);
    scroller->show_all();
    return scroller;
  });
}

// The desktop's URL opener, which only writes down what it was asked to open.
class RecordingUrlLauncher : public plugins::UrlLauncher {
 public:
  plugins::LaunchResult launch(const std::string& url) override {
    // The address is kept for the test to compare and success is reported, so the caller carries
    // on as if the desktop had opened it.
    opened.push_back(url);
    return {true, ""};
  }
  std::vector<std::string> opened;
};

class SettingsPagesGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The fixture has a Gtk::Window as a member, which is constructed before SetUp runs. The
    // toolkit must therefore be started here, ahead of the first fixture object.
    gtk::initToolkit();
    appGlobals().isFullEdition = true;
    // With this flag false the media page includes its videoDownload row; with true that row is
    // left out.
    appGlobals().isCheckVersion = false;
    registerCoreScreens();
    registerCardsPage();
  }

  void SetUp() override {
    // The cookie and the user id have to be stored before the app is built below, so that it
    // starts signed in. The store call is asynchronous and is run to its end here.
    testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
    prefs->setString(kUserIdKey, "42");
    // A new account's dark theme is the light "Fresh Sky": both accounts choose "Dark Ocean" (1), so that
    // the dark pictures show the dark theme.
    for (const char* user : {"42", "7"}) prefs->setInt(std::string(user) + ".darkThemeId", 1);
    // Two stored accounts: the signed-in one without a picture, another with one.
    database.write([&] {
      for (const auto& [id, name, screen, icon] :
           {std::tuple{"42", "Ann", "ann", ""}, std::tuple{"7", "Bob Example", "bob", "https://pbs.example/bob.png"}}) {
        db::LoginUser user;
        user.userId = id;
        user.name = name;
        user.screenName = screen;
        user.icon = icon;
        database.loginUsers().put(user);
      }
    });
    // Each override swaps a provider's value for one the test controls. The user loader answers
    // with id 42, the same id as in the preferences and in the first stored account; keep the
    // three equal.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
        connectivitySourceProvider.overrideWithValue(std::make_shared<test::FixedConnectivity>()),
        brightnessSourceProvider.overrideWithValue(brightness),
        timeline::localDatabaseProvider.overrideWithValue(database),
        loginUserStoreProvider.overrideWithValue(std::make_shared<db::LoginUserStore>(database, secrets)),
        pictureLoaderProvider.overrideWithValue(testing::pictureLoader(dir / "images", [](const std::string&) {
          // Whatever address is asked for, the picture is the same 320 by 200 gradient, so
          // drawings do not depend on a download.
          return testing::gradientPng(320, 200, {0.2, 0.4, 0.8}, {0.9, 0.6, 0.2});
        })),
        platformUrlLauncherProvider.overrideWithValue(std::shared_ptr<plugins::UrlLauncher>(urls)),
        packageInfoReaderProvider.overrideWithValue([]() -> async::Task<PackageInfo> {
          co_return PackageInfo{"Murmel", "murmel", "1.2.3", "7"};
        }),
        userLoaderProvider.overrideWithValue([]() -> async::Task<std::optional<UserData>> {
          co_return UserData{"42", "Ann", "ann", std::nullopt};
        })});
    window.set_default_size(800, 980);
    app = Gtk::make_managed<BrindleApp>(*container);
    window.add(*app);
    window.show_all();
    // A failed ASSERT leaves only this function, which is why a derived SetUp has to check
    // HasFatalFailure before it goes on.
    ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a?transition=fade"; }));
    settle();
  }

  void TearDown() override { brightness->change(ulo::Brightness::light); }

  // The first pass runs work put off to idle time, such as the playback card's rebuild. Painting
  // can queue more of it, so the loop is drained once more afterwards.
  void settle() {
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    testing::runUntilIdle();
  }
  router::Router& router() { return app->routerView()->router(); }

  // The widget named `name` in the window (pages and rows are named), shown now.
  template <typename W = Gtk::Widget>
  W* named(const std::string& name) {
    // Being drawable means visible and mapped, so a widget of the same name on a hidden page is
    // passed over. The result is null when nothing matches.
    return gtk::find<W>(*app, [&](W& w) { return w.get_name() == name && w.get_is_drawable(); });
  }

  void drawBoth(const std::string& name) {
    settle();
    (void)gtk::drawToPng(window, "settings-" + name + "-light.png");
    // The brightness source is switched while the app runs, and settle lets the new theme be
    // painted before the picture is taken.
    brightness->change(ulo::Brightness::dark);
    settle();
    EXPECT_EQ(container->read(brindleThemeProvider).themeData().colorScheme.brightness, ulo::Brightness::dark)
        << name << ": the dark picture would show the light theme";
    (void)gtk::drawToPng(window, "settings-" + name + "-dark.png");
    // Back to light, so the steps that follow a drawing start from the same theme as those before
    // it.
    brightness->change(ulo::Brightness::light);
    settle();
  }

  // Members are built in this order and destroyed in reverse. The directory comes first because
  // the preferences and the database are opened inside it.
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::shared_ptr<test::SwitchableBrightness> brightness = std::make_shared<test::SwitchableBrightness>();
  std::shared_ptr<RecordingUrlLauncher> urls = std::make_shared<RecordingUrlLauncher>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  // Declared before the window so that it is destroyed after it: the widgets in the window hold
  // references to the container.
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  // Not owned here: the app is a managed widget and goes away with the window. It is null until
  // SetUp has built it.
  BrindleApp* app = nullptr;
};

}  // namespace murmel::test
