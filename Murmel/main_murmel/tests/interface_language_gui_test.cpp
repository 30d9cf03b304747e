// The program in another interface language shows no text that is the English text of a catalogue key: a
// text that bypasses the catalogue (a literal, a list made once in English) reads English in 18 languages.
// The whole program runs signed in against the fake service serving captured pages, in German, Arabic,
// Japanese and Traditional Chinese, and opens every named route of its table; each page's labels, text
// fields, tooltips and buttons' names (the rail's among them) are read once the page stops changing. The loading error's
// message is laid out in those scripts too: it keeps to one line where it has room.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/l10n/catalogues.h"
#include "murmel/l10n/s.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/settings/locale_preferences.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/download_setup.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "ulo/widgets/shared_views.h"

#include "every_page.h"

namespace murmel {
namespace {

namespace gtk = testing::gtk;
using testing::Reply;

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An English catalogue text: a constant one, or the two fixed parts around a parameterised one's value.
// Letter case aside: a title written "search" in the code is the catalogue's "Search" all the same.
struct EnglishText {
  std::string key;
  std::string before, after;
  bool parameterised = false;

  [[nodiscard]] bool matches(const std::string& shownText) const {
    const std::string shown = lowered(shownText);
    if (!parameterised) return shown == before;
    return shown.size() > before.size() + after.size() && shown.starts_with(before) && shown.ends_with(after);
  }
};

// The English texts of the keys whose text in `language` differs from the English one ("OK" can be the
// same word in two languages; a key a catalogue lacks reads English there on purpose).
std::vector<EnglishText> englishTextsAbsentFrom(const std::string& language) {
  const l10n::CatalogueSource& catalogues = l10n::generatedCatalogues();
  const l10n::MessageLookup* english = catalogues.find("en");
  const l10n::MessageLookup* other = catalogues.find(language);
  EXPECT_NE(english, nullptr);
  EXPECT_NE(other, nullptr) << language;
  std::vector<EnglishText> out;
  if (english == nullptr || other == nullptr) return out;
  for (const l10n::MessageEntry& entry : english->entries()) {
    const l10n::MessageEntry* translated = other->entry(entry.key);
    if (translated == nullptr) continue;
    if (translated->before == entry.before && translated->after == entry.after) continue;
    out.push_back({std::string(entry.key), lowered(std::string(entry.before)), lowered(std::string(entry.after)),
                   entry.parameterised});
  }
  return out;
}

// The texts on screen: labels, what text fields hold and hint, the tooltips of shown widgets and the names
// of their buttons.
std::vector<std::string> shownTexts(Gtk::Widget& root) {
  std::vector<std::string> out;
  gtk::find<Gtk::Widget>(root, [&](Gtk::Widget& w) {
    if (!w.get_mapped()) return false;
    if (const Glib::ustring tip = w.get_tooltip_text(); !tip.empty()) out.push_back(tip);
    // What a screen reader says for a button: the texts that were once its tooltip.
    if (dynamic_cast<Gtk::Button*>(&w) != nullptr) {
      if (const char* name = atk_object_get_name(gtk_widget_get_accessible(w.gobj())); name != nullptr && *name != '\0') {
        out.push_back(name);
      }
    }
    if (auto* label = dynamic_cast<Gtk::Label*>(&w); label != nullptr && !label->get_text().empty()) {
      out.push_back(label->get_text());
    } else if (auto* entry = dynamic_cast<Gtk::Entry*>(&w); entry != nullptr) {
      if (!entry->get_text().empty()) out.push_back(entry->get_text());
      if (!entry->get_placeholder_text().empty()) out.push_back(entry->get_placeholder_text());
    }
    return false;
  });
  return out;
}

// The pages' own English words: they stand as they are in every interface language, even where a catalogue
// key has the same word (home's bar title "Home" beside the rail's Home, which is the catalogue's).
struct OwnLiteral {
  std::string route, text;
};
const std::vector<OwnLiteral> kOwnLiterals{
    {"home_timeline_filter", "timeline filter"}, {"list_timeline_filter", "timeline filter"},
    {"user_timeline_filter", "timeline filter"}, {"timeline_filter_creation", "replies"},
    {"timeline_filter_creation", "mentions"},    {"search", "search"},
    {"mysearch", "search"},                      {"theme_settings", "theme"},
    {"media_settings", "media"},                 {"translate_settings", "translate"},
    {"custom_buttom_button_settings", "retweet"}, {"font_selection", "search"},
    {"home", "Home"},                            {"timeline_filter_creation", "video"},
    {"tweet_search_filter", "video"},            {"tweet_search_filter", "replying to"}};

bool ownLiteral(const std::string& route, const std::string& text) {
  return std::any_of(kOwnLiterals.begin(), kOwnLiterals.end(),
                     [&](const OwnLiteral& l) { return l.route == route && l.text == text; });
}

// Routes left out: they leave on their own (splash) or a web view draws them.
const std::set<std::string> kLeftOut{"splash", "webview", "mlogin"};
// Pages drawn in the light and the dark theme (test-artifacts/language-<catalogue>-<route>-*.png): home
// with its cards, a user page, search and its results, a page whose load fails (its error message).
const std::set<std::string> kPictured{"home", "user", "search", "tweet_search", "mymentions"};

struct Language {
  std::string catalogue;  // its catalogue's name
  std::string country;    // the setting that chooses it
};

class InterfaceLanguageTest : public ::testing::TestWithParam<Language>,
                              protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    appGlobals().isFullEdition = true;
    appGlobals().isCheckVersion = false;
    registerCoreScreens();
    // The program sets up its download workers at start; the downloads page uses them.
    DownloadQueue::instance().initialize(std::filesystem::temp_directory_path() / "murmel-language-downloads");
  }

  InterfaceLanguageTest() {
    service.on("GET", "/", Reply::html(testing::FakeService::fixture("web_root.html")));
    test::serveCapturedPages(service);
    const std::string home = data_test::homeTimelineReply("twscrape/raw_list_timeline.json");
    for (const char* method : {"GET", "POST"}) service.on(method, "/i/api/graphql/qHomeTimeline/HomeTimeline", Reply::json(home));
  }

  ~InterfaceLanguageTest() override {
    // The C call: gtkmm's remove() would keep the program alive, its timers firing into the next test.
    if (app != nullptr) gtk_container_remove(GTK_CONTAINER(window.gobj()), GTK_WIDGET(app->gobj()));
    app = nullptr;
    testing::runUntilIdle();
    container.reset();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  // The program at home in the language of `country`, signed in as the program restores a session.
  void start(const std::string& country) {
    testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
    store->setString(kUserIdKey, "42");
    std::string table = test::capturedOperations();
    table.insert(1, R"("HomeTimeline":{"queryId":"qHomeTimeline"},)");
    auto overrides = timeline_view_test::serviceScreenOverrides(service.url(), table, store, secrets, database,
                                                               dir / "images");
    overrides.push_back(connectivitySourceProvider.overrideWithValue(std::make_shared<test::FixedConnectivity>()));
    overrides.push_back(brightnessSourceProvider.overrideWithValue(brightness));
    overrides.push_back(packageInfoReaderProvider.overrideWithValue([]() -> async::Task<PackageInfo> {
      co_return PackageInfo{"Murmel", "murmel", "1.0.0", "1"};
    }));
    overrides.push_back(userLoaderProvider.overrideWithValue([]() -> async::Task<std::optional<UserData>> {
      co_return UserData{"42", "Ann", "ann", std::nullopt};
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(localePreferencesProvider.notifier()).setLocaleLanguage(country);
    // An account that never chose a theme has Fresh Sky in the dark too; the pictures want the dark one.
    container->read(darkThemeProvider.notifier()).set(testing::builtInDarkTheme());
    window.set_default_size(1100, 900);
    app = Gtk::make_managed<BrindleApp>(*container);
    window.add(*app);
    window.show_all();
    ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a?transition=fade"; })) << router().location();
  }

  router::Router& router() { return app->routerView()->router(); }

  // Whether a list shows its loading placeholders.
  bool loadingShown() {
    return gtk::find<Gtk::Widget>(window, [](Gtk::Widget& w) {
             return w.get_mapped() && w.get_style_context()->has_class("loading-shimmer");
           }) != nullptr;
  }

  // The texts shown once the page stops changing: no list loading, every request answered, the same texts
  // on three paints in a row (and every picture in, for a page to be drawn).
  std::vector<std::string> settledTexts(const std::string& where, bool pictures = false) {
    std::vector<std::string> last;
    std::size_t requests = 0;
    int alike = 0;
    for (int round = 0; round < 60; ++round) {
      testing::runUntilIdle();
      // A list may start loading only after its first frame.
      if (loadingShown()) {
        EXPECT_TRUE(testing::runUntil([&] { return !loadingShown(); })) << where << ": still loading";
        alike = 0;
        continue;
      }
      if (pictures) {
        EXPECT_TRUE(testing::waitForPictures(window)) << where;
      }
      gtk::waitForPaint(window);
      std::vector<std::string> now = shownTexts(window);
      const std::size_t asked = service.requests().size();
      alike = now == last && asked == requests ? alike + 1 : 0;
      if (alike == 2) return now;
      last = std::move(now);
      requests = asked;
    }
    ADD_FAILURE() << where << ": the page never settled";
    return last;
  }

  std::shared_ptr<test::SwitchableBrightness> brightness = std::make_shared<test::SwitchableBrightness>();
  Gtk::Window window;
  BrindleApp* app = nullptr;
};

TEST_P(InterfaceLanguageTest, NoPageShowsTheEnglishTextOfACatalogueKey) {
  start(GetParam().country);
  const std::vector<EnglishText> english = englishTextsAbsentFrom(GetParam().catalogue);
  ASSERT_GT(english.size(), 100u);
  const std::vector<test::NamedRoute> routes = test::namedRoutes(router().config());
  ASSERT_GT(routes.size(), 40u);
  const UserData user{"42", "Ann", "ann", std::nullopt};
  for (const test::NamedRoute& route : routes) {
    if (kLeftOut.contains(route.name)) continue;
    SCOPED_TRACE(route.name);
    router::PathParameters path;
    for (const std::string& parameter : route.parameters) path[parameter] = test::kPathValues.at(parameter);
    std::any extra;
    if (route.name == "user_timeline_filter") extra = user;
    router().goNamed(route.name, path, {{"query", "gtk"}, {"name", "GTK folks"}}, extra);
    const bool pictured = kPictured.contains(route.name);
    std::vector<std::string> found;
    for (const std::string& text : settledTexts(route.name, pictured)) {
      if (ownLiteral(route.name, text)) continue;
      for (const EnglishText& e : english) {
        if (e.matches(text)) found.push_back("\"" + text + "\" (" + e.key + ")");
      }
    }
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    if (pictured) {
      const std::string file = "language-" + GetParam().catalogue + "-" + route.name;
      (void)gtk::drawToPng(window, file + "-light.png");
      brightness->change(ulo::Brightness::dark);
      (void)settledTexts(route.name + " in the dark", true);
      (void)gtk::drawToPng(window, file + "-dark.png");
      brightness->change(ulo::Brightness::light);
      (void)settledTexts(route.name);
    }
  }
}

// The same words, shown as they are on their pages in German; the fixture's program, opened at each page.
class OwnLiteralsTest : public InterfaceLanguageTest {};

TEST_F(OwnLiteralsTest, ThePagesOwnEnglishWordsStandInAnotherLanguage) {
  start("DE");
  const UserData user{"42", "Ann", "ann", std::nullopt};
  std::vector<std::string> routes;
  for (const OwnLiteral& l : kOwnLiterals) {
    if (std::find(routes.begin(), routes.end(), l.route) == routes.end()) routes.push_back(l.route);
  }
  const std::vector<test::NamedRoute> table = test::namedRoutes(router().config());
  for (const std::string& name : routes) {
    SCOPED_TRACE(name);
    const auto route = std::find_if(table.begin(), table.end(), [&](const test::NamedRoute& r) { return r.name == name; });
    ASSERT_NE(route, table.end());
    router::PathParameters path;
    for (const std::string& parameter : route->parameters) path[parameter] = test::kPathValues.at(parameter);
    std::any extra;
    if (name == "user_timeline_filter") extra = user;
    if (name == "font_selection") {
      extra = ExtraMap{{"title", std::string("Font")}, {"selectedFont", std::string("")},
                       {"onChanged", std::any(std::function<void(std::string)>([](std::string) {}))}};
    }
    router().goNamed(name, path, {{"name", "GTK folks"}}, extra);
    const std::vector<std::string> shown = settledTexts(name);
    for (const OwnLiteral& l : kOwnLiterals) {
      if (l.route != name) continue;
      EXPECT_TRUE(std::find(shown.begin(), shown.end(), l.text) != shown.end())
          << "\"" << l.text << "\" in " << ::testing::PrintToString(shown);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLanguageTest,
                         ::testing::Values(Language{"de", "DE"}, Language{"ar", "SA"}, Language{"ja", "JP"},
                                           Language{"zh_TW", "TW"}),
                         [](const ::testing::TestParamInfo<Language>& param) { return param.param.catalogue; });

// The loading error's message keeps the width it needs: in Japanese and Chinese, whose characters are twice
// as wide as a Latin letter, "Error loading" broke inside its word with room to spare. One line in every
// script, also above a second line from the service; light and dark.
TEST(LoadingErrorMessage, TakesOneLineInEveryScript) {
  gtk::initToolkit();
  struct Case {
    l10n::Locale locale;
    std::string second;  // the service's words under the message
  };
  const std::vector<Case> cases{
      {{"ja", std::nullopt, "JP"}, ""},     {{"zh", std::nullopt, "TW"}, ""}, {{"de", std::nullopt, "DE"}, ""},
      {{"ar", std::nullopt, "SA"}, ""},     {{"th", std::nullopt, "TH"}, ""}, {{"ka", std::nullopt, "GE"}, ""},
      {{"ja", std::nullopt, "JP"}, "Rate limit exceeded"},
  };
  struct English {
    ~English() { S::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }
  } restore;
  for (const Case& c : cases) {
    S::load(c.locale);
    const std::string message = S::current().errorLoading() + (c.second.empty() ? "" : "\n" + c.second);
    SCOPED_TRACE(message);
    for (const BrindleTheme* theme : {&testing::builtInLightTheme(), &testing::builtInDarkTheme()}) {
      Gtk::OffscreenWindow window;
      testing::ThemedSheet sheet(window);
      ASSERT_TRUE(sheet.apply(*theme));
      auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      page->get_style_context()->add_class("brindle-scaffold");
      page->set_size_request(560, 320);
      page->pack_start(*Gtk::make_managed<ulo::LoadingError>(theme->themeData(), message, [] {}), Gtk::PACK_EXPAND_WIDGET);
      window.add(*page);
      window.show_all();
      testing::runUntilIdle();
      gtk::waitForPaint(window);
      auto* label = gtk::find<Gtk::Label>(*page, [&](Gtk::Label& l) { return l.get_text() == message; });
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(pango_layout_get_line_count(label->get_layout()->gobj()), c.second.empty() ? 1 : 2);
      (void)sheet.draw("loading-error-" + l10n::localeName(c.locale) + (c.second.empty() ? "" : "-two-lines") + "-" +
                       (theme == &testing::builtInLightTheme() ? "light" : "dark") + ".png");
    }
  }
}

}  // namespace
}  // namespace murmel
