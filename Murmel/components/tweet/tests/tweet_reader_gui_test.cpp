// What a reader does with a tweet card: clicks its hashtags, mentions and links (each opens
// what it names, and only that), right-clicks a link for the link sheet, selects the text of a card that
// opens nothing, and uses the retweet and share menus, the replies button and the translate button.
// The menus and the link sheet are saved in the light and the dark theme (test-artifacts/reader-*.png).

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/l10n/localizations.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/router/router.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/formatters.h"
#include "murmel/services/message_service.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/url_launcher.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/tweet/text_handlers.h"
#include "murmel/tweet/tweet_action_menus.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/theme/theme_data.h"
#include "murmel/video_player/media_preferences.h"
#include "murmel/widgets/action_button_config.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/controls.h"

namespace murmel::tweet {
namespace {

namespace gtk = testing::gtk;
using data::LegacyTweetData;

// Translates into English on the next turn of the loop, and counts what it was asked.
class CountingTranslator final : public TweetTranslator {
 public:
  std::string targetLanguage(const std::string&) const override { return "en"; }
  async::Task<data::Translation> translate(std::string text, std::string target) override {
    ++asked;
    co_return data::Translation{.original = text, .text = "[" + target + "] " + text, .languageCode = "fr"};
  }
  int asked = 0;
};

// Records the actions asked of the service, each as "<action> <id>", and grants them.
class RecordingTweetService final : public TweetService {
 public:
  async::Task<void> favorite(std::string id) override { return record("favorite " + id); }
  async::Task<void> unfavorite(std::string id) override { return record("unfavorite " + id); }
  async::Task<void> retweet(std::string id) override { return record("retweet " + id); }
  async::Task<void> unretweet(std::string id) override { return record("unretweet " + id); }
  async::Task<void> bookmark(std::string id) override { return record("bookmark " + id); }
  async::Task<void> unbookmark(std::string id) override { return record("unbookmark " + id); }
  async::Task<void> deleteTweet(std::string id) override { return record("delete " + id); }
  std::vector<std::string> asked;

 private:
  async::Task<void> record(std::string what) {
    asked.push_back(std::move(what));
    co_return;
  }
};

router::PageBuilder named(std::string screen) {
  return [screen](const router::RouteState& state) {
    router::Page page;
    page.screen = screen;
    page.arguments = state;
    return page;
  };
}

// The routes a card opens, each a plain page, so that the location tells what was opened.
std::shared_ptr<router::Router> cardRoutes() {
  router::RouterConfig config;
  config.routes.emplace_back(router::GoRoute{
      "/a", "home", named("HomePage"),
      {router::GoRoute{"user/:screenName", "user", named("UserPage")},
       router::GoRoute{"user/:userId/status/:id", "detail", named("TweetDetailPage")},
       router::GoRoute{"compose", "compose", named("ComposePage")},
       router::GoRoute{"search/all_search", "all_search", named("AllSearchPage")},
       router::GoRoute{"webview", "webview", named("WebviewPage")}}});
  auto router = std::make_shared<router::Router>(std::move(config));
  router->go("/a");
  return router;
}

struct Launch {
  std::string url;
  bool external = false;
  bool operator==(const Launch&) const = default;
};

// A point of the label's own area on span `index` of the text.
std::pair<double, double> spanPoint(ulo::TwitterText& text, std::size_t index) {
  const std::size_t offset = text.textOffsetOf(index);
  const Pango::Rectangle at = text.label().get_layout()->index_to_pos(static_cast<int>(offset + 1));
  int lx = 0, ly = 0;
  text.label().get_layout_offsets(lx, ly);
  if (!text.label().get_has_window()) lx -= text.label().get_allocation().get_x(), ly -= text.label().get_allocation().get_y();
  // Inside the span's first character, whichever way the line runs.
  const double x = lx + (at.get_x() + std::min(at.get_width(), 0) + std::abs(at.get_width()) / 2) / double(PANGO_SCALE);
  return {x, ly + (at.get_y() + at.get_height() / 2) / double(PANGO_SCALE)};
}

// Clicks span `index` of the text with `button`, as a pointer would: over it, pressed, released.
void clickSpan(ulo::TwitterText& text, std::size_t index, guint button = 1) {
  const auto [x, y] = spanPoint(text, index);
  ASSERT_EQ(text.spanAt(x, y), index) << "the point lies on the span";
  gtk::pointerClick(text.label(), static_cast<int>(x), static_cast<int>(y), button);
}

// The span that reads `shown`, or else the plain span it stands in (a cashtag is plain text).
std::size_t spanIndex(ulo::TwitterText& text, const std::string& shown) {
  for (std::size_t i = 0; i < text.spans().size(); ++i) {
    if (text.spans()[i].text == shown) return i;
  }
  for (std::size_t i = 0; i < text.spans().size(); ++i) {
    if (text.spans()[i].text.find(shown) != std::string::npos) return i;
  }
  ADD_FAILURE() << "no span " << shown;
  return 0;
}

ulo::UloListTile* menuEntry(const std::string& title) {
  return gtk::findAnywhere<ulo::UloListTile>([&](ulo::UloListTile& tile) {
    return gtk::findLabel(tile, title) != nullptr;
  });
}

std::vector<std::string> menuTitles(const std::vector<ulo::UloMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

class TweetReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  TweetReader() {
    auto environment = std::make_shared<LinkLauncher::Environment>();
    environment->openLinksExternally = [this] { return openExternally_; };
    environment->openExternal = [this](const std::string& url) {
      launches_.push_back({url, true});
      return plugins::LaunchResult{true, ""};
    };
    environment->pushNamed = [this](const std::string&, const RouteQuery& query) {
      launches_.push_back({query.at(0).second, false});
    };
    environment->hosts = {"x.com", "twitter.com", "mobile.x.com"};
    container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        pictureLoaderProvider.overrideWithValue(testing::pictureLoader(dir_ / "images", [](const std::string&) {
          return testing::gradientPng(96, 96, {0.2, 0.4, 0.8}, {0.9, 0.6, 0.3});
        })),
        tweetServiceProvider.overrideWithValue(service_),
        tweetTranslatorProvider.overrideWithValue(translator_),
        mediaPlaybackPreferencesProvider.overrideWithValue(MediaPlaybackPreferences{.autoplayGifs = 2, .autoplayVideos = 2}),
        sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir_.path() / "prefs.json")),
        routerProvider().overrideWithValue(router_),
        launcherProvider.overrideWithValue(LinkLauncher(environment)),
        dialogServiceProvider.overrideWithValue(std::make_shared<DialogService>(root_)),
        messageServiceProvider.overrideWithValue(std::make_shared<MessageService>(root_)),
        // The link sheet opens in the program's theme of the moment.
        brindleThemeProvider.overrideWithValue(testing::builtInLightTheme()),
    });
    window_.set_default_size(560, 480);
    window_.move(0, 0);
    host_ = Gtk::manage(new OverlayHost());
    root_.attachOverlay(*host_);
    window_.add(*host_);
  }
  ~TweetReader() override {
    window_.remove();
    testing::runUntilIdle();
  }

  static LegacyTweetData tweet() {
    LegacyTweetData t;
    t.originalId = t.id = "9001";
    t.user = data::UserData{.id = "7", .name = "Ada Lovelace", .screenName = "ada"};
    t.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    t.text = t.visibleText = "Read #GTK and $GTK with @bob at https://t.co/abc today";
    t.entities.hashtags = {data::TagData{"GTK"}};
    t.entities.cashtags = {data::TagData{"GTK"}};
    t.entities.userMentions = {data::UserMentionData{.handle = "bob"}};
    t.entities.urls = {data::UrlData{"gtk.org/docs", "https://www.gtk.org/docs/", "https://t.co/abc"}};
    t.retweetCount = 12;
    t.replyCount = 3;
    t.lang = "fr";
    return t;
  }

  // The reader's tweet retweeted by Bo, with a picture, quoting Quinn's tweet.
  static LegacyTweetData fullTweet() {
    LegacyTweetData t = tweet();
    t.retweeter = data::UserData{.id = "8", .name = "Bo Retweeter", .screenName = "bo_rt"};
    t.media = {data::MediaData(data::ImageMediaData{"https://pbs.twimg.com/media/picture", 16.0 / 9.0})};
    LegacyTweetData quote;
    quote.originalId = quote.id = "9002";
    quote.user = data::UserData{.id = "5", .name = "Quinn Quoted", .screenName = "quinn"};
    quote.createdAt = t.createdAt;
    quote.text = quote.visibleText = "A quoted thought, long enough to fill a line of the quote";
    t.quote = quote;
    return t;
  }

  // A card on the window's page, in `theme`; `showTweet` false: the card of the detail page.
  TweetCard& show(const LegacyTweetData& t, const BrindleTheme& theme, bool showTweet = true,
                  bool withQuote = true, const TweetCardConfig* config = nullptr) {
    EXPECT_TRUE(sheet_.apply(theme));
    if (page_ != nullptr) host_->remove();
    page_ = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    page_->get_style_context()->add_class("brindle-scaffold");
    page_->set_border_width(16);
    TweetCardOptions options;
    options.theme = &theme.themeData();
    options.config = config;
    options.listBottomActionButton = actions_;
    options.isFromList = inList_;
    options.createDelegates = [showTweet, withQuote](const LegacyTweetData& shown) {
      TweetDelegates d = defaultTweetDelegates(shown);
      if (!showTweet) d.onShowTweet = nullptr;
      if (!withQuote) d.onComposeQuote = nullptr;
      return d;
    };
    auto* card = Gtk::manage(new TweetCard(*container_, t, options));
    page_->pack_start(*card, Gtk::PACK_SHRINK);
    host_->add(*page_);
    window_.show_all();
    testing::runUntilIdle();
    gtk::waitForPaint(window_);
    return *card;
  }

  ulo::TwitterText& textOf(TweetCard& card) {
    auto* text = gtk::find<ulo::TwitterText>(card, [](auto&) { return true; });
    EXPECT_NE(text, nullptr);
    return *text;
  }
  Gtk::Button* action(TweetCard& card, const std::string& tooltip) {
    return gtk::find<Gtk::Button>(card, [&](Gtk::Button& b) {
      return b.get_style_context()->has_class("tweet-action") && b.get_accessible()->get_name() == tooltip;
    });
  }
  void screenshot(const std::string& name) {
    testing::runUntilIdle();
    gtk::screenshot(window_, "reader-" + name);
  }

  testing::TempDir dir_{"murmel-tweet-reader"};
  std::shared_ptr<CountingTranslator> translator_ = std::make_shared<CountingTranslator>();
  std::shared_ptr<RecordingTweetService> service_ = std::make_shared<RecordingTweetService>();
  // The buttons of the cards show() makes, and whether they stand in a list.
  std::vector<std::string> actions_{"reply", "showReplies", "retweet", "favorite", "share", "translate"};
  bool inList_ = false;
  std::shared_ptr<router::Router> router_ = cardRoutes();
  RootViewHandle root_;
  std::unique_ptr<state::ProviderContainer> container_;
  std::vector<Launch> launches_;
  bool openExternally_ = false;
  Gtk::Window window_;
  testing::ThemedSheet sheet_{window_};
  OverlayHost* host_ = nullptr;
  Gtk::Box* page_ = nullptr;
};

TEST_F(TweetReader, AClickOnAnEntityOpensWhatItNamesAndNotTheTweet) {
  struct Case {
    const char* span;
    bool openExternally;
    std::string location;  // after the click; "/a": nothing opened
    std::vector<Launch> launches;
  };
  const std::vector<Case> cases = {
      {"#GTK", false, "/a/search/all_search?query=%23GTK", {}},
      {"@bob", false, "/a/user/bob", {}},
      // The link's target, not its short form: in the app, or in the browser when the setting says so.
      {"gtk.org/docs", false, "/a", {{"https://www.gtk.org/docs/", false}}},
      {"gtk.org/docs", true, "/a", {{"https://www.gtk.org/docs/", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    router_->go("/a");
    launches_.clear();
    openExternally_ = c.openExternally;
    TweetCard& card = show(tweet(), testing::builtInLightTheme());
    ulo::TwitterText& text = textOf(card);
    clickSpan(text, spanIndex(text, c.span));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), c.location);
    EXPECT_EQ(launches_, c.launches);
  }

  // A cashtag is plain text, even in a record that carries it: nothing to click.
  {
    router_->go("/a");
    TweetCard& card = show(tweet(), testing::builtInLightTheme());
    std::vector<std::string> plain;
    for (const ulo::TextSpan& span : textOf(card).spans()) {
      EXPECT_NE(span.text, "$GTK") << "a span of its own";
      if (!span.kind) plain.push_back(span.text);
    }
    EXPECT_EQ(plain, (std::vector<std::string>{"Read ", " and $GTK with ", " at ", " today"}));
  }

  // A mention of the user whose page is shown opens it no second time.
  router_->go("/a/user/BOB");
  TweetCard& card = show(tweet(), testing::builtInLightTheme());
  clickSpan(textOf(card), spanIndex(textOf(card), "@bob"));
  testing::runUntilIdle();
  EXPECT_EQ(router_->location(), "/a/user/BOB");
}

TEST_F(TweetReader, ALongLinksSheetOpensHighEnoughForItsRows) {
  // The header names the whole target, over several lines; the three rows below it show without scrolling.
  std::string target = "https://www.gtk.org/docs/";
  for (int i = 0; i < 5; ++i) target += "a-long-path-segment-" + std::to_string(i) + "/";
  for (const auto& [theme, variant] : {std::pair{&testing::builtInLightTheme(), "light"}, {&testing::builtInDarkTheme(), "dark"}}) {
    SCOPED_TRACE(variant);
    LegacyTweetData t = tweet();
    t.entities.urls = {data::UrlData{"gtk.org/docs", target, "https://t.co/abc"}};
    TweetCard& card = show(t, *theme);
    ulo::TwitterText& text = textOf(card);
    clickSpan(text, spanIndex(text, "gtk.org/docs"), 3);
    auto* sheet = gtk::find<Gtk::ScrolledWindow>(*host_, [](Gtk::ScrolledWindow& w) { return w.get_name() == "link-sheet"; });
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testing::runUntil([&] { return sheet->get_mapped() && sheet->get_allocated_height() > 1; }));
    gtk::waitForPaint(window_);
    ASSERT_NE(gtk::findLabel(*sheet, target), nullptr);
    EXPECT_LT(sheet->get_allocated_height(), window_.get_allocated_height()) << "the sheet has room to spare";
    for (const char* row : {"open url externally", "copy url", "share url"}) {
      SCOPED_TRACE(row);
      auto* tile = gtk::find<ulo::UloListTile>(*sheet, [&](Gtk::Widget& w) { return w.get_name() == row; });
      ASSERT_NE(tile, nullptr);
      int x = 0, y = 0;
      ASSERT_TRUE(tile->translate_coordinates(*sheet, 0, 0, x, y));
      EXPECT_GE(y, 0);
      EXPECT_LE(y + tile->get_allocated_height(), sheet->get_allocated_height()) << "the row is hidden below the sheet";
    }
    screenshot(std::string("long-link-sheet-") + variant);
    gtk::pressKey(window_, GDK_KEY_Escape);
    ASSERT_TRUE(testing::runUntil([&] { return host_->dialogCount() == 0; }));
  }
}

TEST_F(TweetReader, ARightClickOnALinkOpensTheLinkSheetWhoseRowsActOnTheTarget) {
  for (const auto& [theme, variant] : {std::pair{&testing::builtInLightTheme(), "light"}, {&testing::builtInDarkTheme(), "dark"}}) {
    launches_.clear();
    TweetCard& card = show(tweet(), *theme);
    ulo::TwitterText& text = textOf(card);
    clickSpan(text, spanIndex(text, "gtk.org/docs"), 3);
    testing::runUntilIdle();
    ASSERT_EQ(host_->dialogCount(), 1u) << "the link sheet is open";
    EXPECT_TRUE(launches_.empty()) << "the right click opened the link too";
    EXPECT_EQ(router_->location(), "/a");
    EXPECT_NE(gtk::findLabel(*host_, "https://www.gtk.org/docs/"), nullptr) << "the sheet names the target";
    screenshot(std::string("link-sheet-") + variant);
    auto* open = gtk::find<ulo::UloListTile>(*host_, [](Gtk::Widget& w) { return w.get_name() == "open url externally"; });
    ASSERT_NE(open, nullptr);
    EXPECT_NE(gtk::find<ulo::UloListTile>(*host_, [](Gtk::Widget& w) { return w.get_name() == "copy url"; }), nullptr);
    EXPECT_NE(gtk::find<ulo::UloListTile>(*host_, [](Gtk::Widget& w) { return w.get_name() == "share url"; }), nullptr);
    gtk::pointerClick(*open);
    testing::runUntilIdle();
    EXPECT_EQ(launches_, (std::vector<Launch>{{"https://www.gtk.org/docs/", true}})) << "always in the browser";
    EXPECT_EQ(host_->dialogCount(), 0u) << "the sheet closes after its action";
  }
  // Copy puts the target on the clipboard.
  TweetCard& card = show(tweet(), testing::builtInLightTheme());
  clickSpan(textOf(card), spanIndex(textOf(card), "gtk.org/docs"), 3);
  testing::runUntilIdle();
  auto* copy = gtk::find<ulo::UloListTile>(*host_, [](Gtk::Widget& w) { return w.get_name() == "copy url"; });
  ASSERT_NE(copy, nullptr);
  gtk::pointerClick(*copy);
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "https://www.gtk.org/docs/");
}

TEST_F(TweetReader, OnlyTheTextOfACardThatOpensNothingCanBeSelectedAndCopied) {
  // Its quote's text too: the detail page is where a reader copies from either.
  LegacyTweetData quoting = tweet();
  LegacyTweetData quote;
  quote.originalId = quote.id = "9002";
  quote.user = data::UserData{.id = "8", .name = "Bob", .screenName = "bob"};
  quote.createdAt = quoting.createdAt;
  quote.text = quote.visibleText = "Quoted words";
  quoting.quote = quote;
  const auto texts = [](TweetCard& card) {
    std::vector<ulo::TwitterText*> found;
    gtk::find<ulo::TwitterText>(card, [&](ulo::TwitterText& t) {
      found.push_back(&t);
      return false;
    });
    return found;
  };
  struct Case {
    const char* name;
    std::size_t text;  // 0: the card's own, 1: the quote's
    std::string copied;
  };
  for (const Case& c : std::vector<Case>{{"own text", 0, "Read"}, {"quoted text", 1, "Quot"}}) {
    SCOPED_TRACE(c.name);
    auto listTexts = texts(show(quoting, testing::builtInLightTheme()));
    ASSERT_EQ(listTexts.size(), 2u);
    EXPECT_FALSE(listTexts[c.text]->label().get_selectable()) << "a click on a list card opens the tweet";
    auto detailTexts = texts(show(quoting, testing::builtInLightTheme(), false));
    ASSERT_EQ(detailTexts.size(), 2u);
    Gtk::Label& label = detailTexts[c.text]->label();
    ASSERT_TRUE(label.get_selectable());
    label.select_region(0, 4);
    g_signal_emit_by_name(label.gobj(), "copy-clipboard");
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), c.copied);
  }
}

TEST(TweetActionMenus, RetweetAndShareEntriesAndWhatAChoiceDoes) {
  testing::TempDir dir("murmel-action-menus");
  state::ProviderContainer container(std::vector<state::Override>{
      tweetServiceProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTweetService>()),
      sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir.path() / "prefs.json"))});
  std::vector<std::string> called;
  TweetDelegates d;
  d.onRetweet = [&](ViewRef) { called.push_back("retweet"); };
  d.onUnretweet = [&](ViewRef) { called.push_back("unretweet"); };
  d.onComposeQuote = [&](ViewRef) { called.push_back("quote"); };
  d.onShareTweet = [&](ViewRef) { called.push_back("share"); };
  d.onShareTweetToImage = [&](ViewRef, const LegacyTweetData& t, const CardBoundary&) { called.push_back("image " + t.id); };
  LegacyTweetData t;
  t.originalId = t.id = "5";
  LegacyTweetData retweeted = t;
  retweeted.retweeted = true;
  TweetDelegates noQuote = d;
  noQuote.onComposeQuote = nullptr;

  EXPECT_EQ(menuTitles(retweetMenuEntries(t, d)), (std::vector<std::string>{"Retweet", "Quote Tweet"}));
  EXPECT_EQ(menuTitles(retweetMenuEntries(retweeted, d)), (std::vector<std::string>{"Undo Retweet", "Quote Tweet"}));
  EXPECT_EQ(menuTitles(retweetMenuEntries(t, noQuote)), (std::vector<std::string>{"Retweet"}));
  EXPECT_EQ(menuTitles(shareMenuEntries()), (std::vector<std::string>{"Share", "Share as image"}));

  struct Case {
    const char* name;
    bool share;
    std::string value;
    const LegacyTweetData* tweet;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"retweet", false, "0", &t, {"retweet"}},
      {"undo a retweet", false, "0", &retweeted, {"unretweet"}},
      {"quote", false, "1", &t, {"quote"}},
      {"closed without a choice", false, "", &t, {}},
      {"share", true, "1", &t, {"share"}},
      {"share as image", true, "2", &t, {"image 5"}},
  };
  for (const Case& c : cases) {
    called.clear();
    if (c.share) {
      chooseShareMenuEntry(c.value, container, *c.tweet, d, CardBoundary());
    } else {
      chooseRetweetMenuEntry(c.value, container, *c.tweet, d);
    }
    EXPECT_EQ(called, c.calls) << c.name;
  }
  // "At that moment": the live copy decides, not the record the card was built from.
  container.read(tweetProvider("5").notifier()).initialize(retweeted);
  called.clear();
  chooseRetweetMenuEntry("0", container, t, d);
  EXPECT_EQ(called, std::vector<std::string>{"unretweet"});
}

TEST_F(TweetReader, TheRetweetAndShareButtonsOfferTheirMenus) {
  for (const auto& [theme, variant] : {std::pair{&testing::builtInLightTheme(), "light"}, {&testing::builtInDarkTheme(), "dark"}}) {
    TweetCard& card = show(tweet(), *theme);
    Gtk::Button* retweet = action(card, "Retweet");
    ASSERT_NE(retweet, nullptr);
    gtk::pointerClick(*retweet);
    testing::runUntilIdle();
    EXPECT_FALSE(card.shown().retweeted) << "a press offers the menu and retweets nothing yet";
    ASSERT_NE(menuEntry("Quote Tweet"), nullptr) << "the retweet menu is open";
    ASSERT_NE(menuEntry("Retweet"), nullptr);
    screenshot(std::string("retweet-menu-") + variant);
    gtk::pointerClick(*menuEntry("Quote Tweet"));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), "/a/compose");
    const auto& state = std::any_cast<const router::RouteState&>(router_->currentPage()->arguments);
    const auto* extra = std::any_cast<ExtraMap>(&state.extra);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(std::any_cast<LegacyTweetData>(extra->at("quotedTweet")).id, "9001");
    router_->go("/a");
    testing::runUntilIdle();

    TweetCard& shared = show(tweet(), *theme);
    gtk::pointerClick(*action(shared, "Share"));
    testing::runUntilIdle();
    ASSERT_NE(menuEntry("Share as image"), nullptr) << "the share menu is open";
    screenshot(std::string("share-menu-") + variant);
    gtk::pointerClick(*menuEntry("Share"));
    testing::runUntilIdle();
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "https://x.com/ada/status/9001");
  }
  // The retweet entry retweets (at once, before the request fails offline).
  TweetCard& card = show(tweet(), testing::builtInLightTheme(), true, false);
  std::vector<bool> retweeted;
  auto watch = container_->listen(tweetProvider("9001"), [&](const std::optional<LegacyTweetData>& t) {
    if (t) retweeted.push_back(t->retweeted);
  });
  gtk::pointerClick(*action(card, "Retweet"));
  testing::runUntilIdle();
  EXPECT_EQ(menuEntry("Quote Tweet"), nullptr) << "no quote without its delegate";
  ASSERT_NE(menuEntry("Retweet"), nullptr);
  gtk::pointerClick(*menuEntry("Retweet"));
  testing::runUntilIdle();
  ASSERT_FALSE(retweeted.empty());
  EXPECT_TRUE(retweeted.front());
}

TEST_F(TweetReader, RepliesOpenTheTweetAndReplyComposes) {
  TweetCard& card = show(tweet(), testing::builtInLightTheme());
  Gtk::Button* replies = action(card, "Replies");
  ASSERT_NE(replies, nullptr);
  gtk::pointerClick(*replies);
  testing::runUntilIdle();
  EXPECT_EQ(router_->location(), "/a/user/7/status/9001?transition=slide");
  router_->go("/a");
  // The reply button is on the detail page's card.
  const TweetCardConfig detail = getDetailBottomActionButtonConfigBykDefaultTweetCardConfig({"reply", "retweet"});
  TweetCard& again = show(tweet(), testing::builtInLightTheme(), false, true, &detail);
  Gtk::Button* reply = action(again, "Reply");
  ASSERT_NE(reply, nullptr);
  gtk::pointerClick(*reply);
  testing::runUntilIdle();
  EXPECT_EQ(router_->location(), "/a/compose");
}

TEST_F(TweetReader, TranslateStaysActiveOnceTranslatedAndTranslatesOnce) {
  TweetCard& card = show(tweet(), testing::builtInLightTheme());
  const auto translate = [&] { return action(card, "Translate"); };
  ASSERT_NE(translate(), nullptr);
  EXPECT_FALSE(translate()->get_style_context()->has_class("translate"));
  gtk::pointerClick(*translate());
  EXPECT_TRUE(translate()->get_style_context()->has_class("translate")) << "while it runs";
  testing::runUntilIdle();
  ASSERT_TRUE(card.shown().translation.has_value());
  EXPECT_TRUE(translate()->get_style_context()->has_class("translate")) << "once translated";
  gtk::pointerClick(*translate());
  testing::runUntilIdle();
  EXPECT_EQ(translator_->asked, 1) << "a translated tweet is not translated again";
}


// A left click with the pointer through the X server, at a point of `widget` given as fractions of its size.
void clickAt(Gtk::Widget& widget, double fx = 0.5, double fy = 0.5) {
  gtk::pointerClick(widget, static_cast<int>(widget.get_allocated_width() * fx),
                    static_cast<int>(widget.get_allocated_height() * fy));
}

// Kept while cards are clicked in both directions: a change of the default direction lays every window out anew.
struct LeftToRightAfter {
  ~LeftToRightAfter() { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }
};

// Each control of a card, clicked with the pointer as a person clicks, does its own job and nothing more:
// the request it sends, the page it opens or what it shows. A list card opens its tweet only from a click
// that no control took; the detail page's card never does.
// Block, mute and report say what was chosen with the author's name, and open nothing.
TEST_F(TweetReader, BlockMuteAndReportNameTheAuthorAndOpenNothing) {
  show(tweet(), testing::builtInLightTheme());
  const TweetDelegates d = defaultTweetDelegates(tweet());
  struct Case {
    const std::function<void(ViewRef)>& action;
    const char* message;
  };
  for (const Case& c : {Case{d.onBlock, "blocked Ada Lovelace"}, Case{d.onMute, "muted Ada Lovelace"},
                        Case{d.onReport, "reported Ada Lovelace"}}) {
    ASSERT_TRUE(c.action);
    c.action(*container_);
    EXPECT_TRUE(testing::runUntil([&] { return gtk::findLabel(*host_, c.message) != nullptr; })) << c.message;
  }
  EXPECT_TRUE(launches_.empty()) << launches_.front().url;
}

// The detail card's details line: the time of day and the full date it was posted, not the app it came from.
TEST_F(TweetReader, TheDetailsLineReadsWhenTheTweetWasPosted) {
  LegacyTweetData t = tweet();
  t.source = "Twitter Web App";
  const TweetCardConfig config = getDetailBottomActionButtonConfigBykDefaultTweetCardConfig(actions_);
  TweetCard& card = show(t, testing::builtInLightTheme(), false, true, &config);
  const std::string expected = detailsTime(t.createdAt, false, l10n::globalLocalizations().defaultLocale());
  ASSERT_NE(expected.find(" · "), std::string::npos);
  Gtk::Label* details = gtk::findLabel(card, expected);
  ASSERT_NE(details, nullptr) << expected;
  EXPECT_EQ(gtk::find<Gtk::Label>(card, [](Gtk::Label& l) { return l.get_text().find("Web App") != std::string::npos; }),
            nullptr);
  // The line stands between two gaps of the small spacing: under the text and the (empty) translation
  // part's gap, and over the actions row.
  const int small = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(testing::builtInLightTheme().themeData()).small);
  const auto top = [&card](Gtk::Widget& w) {
    int x = 0, y = 0;
    EXPECT_TRUE(w.translate_coordinates(card, 0, 0, x, y));
    return y;
  };
  Gtk::Widget& text = textOf(card);
  Gtk::Button* reply = action(card, "Reply");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(top(*details) - (top(text) + text.get_allocated_height()), small + small);
  EXPECT_EQ(top(*reply) - (top(*details) + details->get_allocated_height()), small);
  screenshot("details-light");
  show(t, testing::builtInDarkTheme(), false, true, &config);
  screenshot("details-dark");
}

TEST_F(TweetReader, OneClickOneActionOnEveryControlOfACard) {
  window_.set_default_size(560, 1000);  // room for the whole card
  enum class Shows { nothing, retweetMenu, shareMenu, sheet, gallery };
  struct Case {
    std::string control;
    std::function<void(TweetCard&)> click;
    std::string listLocation;    // after the click on a list card
    std::string detailLocation;  // after the click on the detail page's card
    std::vector<std::string> asked;
    Shows shows = Shows::nothing;
    int translations = 0;
  };
  const std::string home = "/a", tweetPage = "/a/user/7/status/9001?transition=slide";
  const std::string quotePage = "/a/user/5/status/9002?transition=slide";
  const auto button = [this](const std::string& tooltip) {
    return [this, tooltip](TweetCard& card) {
      Gtk::Button* b = gtk::find<Gtk::Button>(card, [&](Gtk::Button& w) { return w.get_accessible()->get_name() == tooltip; });
      ASSERT_NE(b, nullptr) << tooltip;
      clickAt(*b);
    };
  };
  const auto span = [this](const std::string& shown) {
    return [this, shown](TweetCard& card) {
      ulo::TwitterText& text = textOf(card);
      const auto [x, y] = spanPoint(text, spanIndex(text, shown));
      gtk::pointerClick(text.label(), static_cast<int>(x), static_cast<int>(y));
    };
  };
  const auto label = [](const std::string& shown, double fx = 0.3) {
    return [shown, fx](TweetCard& card) {
      Gtk::Label* l = gtk::findLabel(card, shown);
      ASSERT_NE(l, nullptr) << shown;
      clickAt(*l, fx);
    };
  };
  // The author's picture (the first), or the quoted tweet's author's (the second).
  const auto authorPicture = [](std::size_t which) {
    return [which](TweetCard& card) {
      std::vector<Gtk::Widget*> avatars;
      gtk::find<Gtk::Widget>(card, [&](Gtk::Widget& w) {
        if (w.get_name() == "tweet-avatar") avatars.push_back(&w);
        return false;
      });
      ASSERT_GT(avatars.size(), which);
      clickAt(*avatars[which]);
    };
  };
  const auto edge = [](TweetCard& card) {
    // Beside the author's picture, on the card itself.
    Gtk::Widget* avatar = gtk::find<Gtk::Widget>(card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
    ASSERT_NE(avatar, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(avatar->translate_coordinates(card, 0, avatar->get_allocated_height() / 2, x, y));
    gtk::pointerClick(card, card.get_direction() == Gtk::TEXT_DIR_RTL ? card.get_allocated_width() - 3 : 3, y);
  };
  const std::vector<Case> cases = {
      {"like", button("Like"), home, home, {"favorite 9001"}},
      {"bookmark", button("Bookmark"), home, home, {"bookmark 9001"}},
      {"retweet", button("Retweet"), home, home, {}, Shows::retweetMenu},
      {"share", button("Share"), home, home, {}, Shows::shareMenu},
      {"more", button("More"), home, home, {}, Shows::sheet},
      {"translate", button("Translate"), home, home, {}, Shows::nothing, 1},
      {"replies", button("Replies"), tweetPage, home, {}},  // the detail page is the tweet's
      {"mention", span("@bob"), "/a/user/bob", "/a/user/bob", {}},
      {"hashtag", span("#GTK"), "/a/search/all_search?query=%23GTK", "/a/search/all_search?query=%23GTK", {}},
      {"picture", [](TweetCard& card) {
         auto* media = gtk::find<Gtk::EventBox>(card, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
         ASSERT_NE(media, nullptr);
         clickAt(*media);
       }, home, home, {}, Shows::gallery},
      {"quoted tweet", [](TweetCard& card) {
         auto* quote = gtk::find<Gtk::EventBox>(card, [](Gtk::EventBox& e) { return e.get_style_context()->has_class("tweet-quote"); });
         ASSERT_NE(quote, nullptr);
         clickAt(*quote, 0.5, 0.97);
       }, quotePage, quotePage, {}},
      {"quoted tweet's author", label("Quinn Quoted"), "/a/user/quinn", "/a/user/quinn", {}},
      {"author", label("Ada Lovelace"), "/a/user/ada", "/a/user/ada", {}},
      {"author's picture", authorPicture(0), "/a/user/ada", "/a/user/ada", {}},
      {"quoted tweet's author's picture", authorPicture(1), "/a/user/quinn", "/a/user/quinn", {}},
      {"retweeter", label("Bo Retweeter Retweeted"), "/a/user/bo_rt", "/a/user/bo_rt", {}},
      {"card beside the picture", edge, tweetPage, home, {}},
      {"the text's plain words", span("Read "), tweetPage, home, {}},
  };
  LeftToRightAfter restore;
  actions_ = {"reply", "showReplies", "retweet", "favorite", "bookmark", "share", "translate"};
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    Gtk::Widget::set_default_direction(direction);
    for (const bool list : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(direction == Gtk::TEXT_DIR_RTL ? "right to left, " : "left to right, ") +
                     (list ? "list card, " : "detail card, ") + c.control);
        while (host_->dialogCount() > 0) host_->topDialog()->close();
        while (auto* menu = gtk::findAnywhere<Gtk::Popover>([](Gtk::Popover&) { return true; })) {
          menu->popdown();
          menu->hide();
        }
        // Each case starts from the tweets as the service gave them.
        container_->invalidate(tweetProvider("9001"));
        container_->invalidate(tweetProvider("9002"));
        router_->go("/a");
        service_->asked.clear();
        const int translated = translator_->asked;
        inList_ = list;
        TweetCard& card = show(fullTweet(), testing::builtInLightTheme(), list);
        c.click(card);
        testing::runUntilIdle();
        EXPECT_EQ(router_->location(), list ? c.listLocation : c.detailLocation);
        EXPECT_EQ(service_->asked, c.asked);
        EXPECT_EQ(translator_->asked - translated, c.translations);
        if (c.shows == Shows::retweetMenu) {
          EXPECT_NE(menuEntry("Quote Tweet"), nullptr) << "the retweet menu";
        }
        if (c.shows == Shows::shareMenu) {
          EXPECT_NE(menuEntry("Share as image"), nullptr) << "the share menu";
        }
        const bool gallery = gtk::find<ulo::BrindlePhotoGallery>(*host_, [](auto&) { return true; }) != nullptr;
        EXPECT_EQ(gallery, c.shows == Shows::gallery) << "the gallery";
        EXPECT_EQ(host_->dialogCount(), c.shows == Shows::sheet || c.shows == Shows::gallery ? 1u : 0u);
      }
    }
  }
}

// Where a press is taken decides where its release goes: a press on a control released elsewhere on the
// card, or a drag over the card, opens nothing.
TEST_F(TweetReader, OneClickOneActionAPressMovedAwayOpensNothing) {
  window_.set_default_size(560, 1000);  // room for the whole card
  LeftToRightAfter restore;
  actions_ = {"reply", "showReplies", "retweet", "favorite", "bookmark", "share", "translate"};
  inList_ = true;
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    Gtk::Widget::set_default_direction(direction);
    struct Case {
      std::string what;
      std::function<Gtk::Widget*(TweetCard&)> pressed;  // where the press begins (null: the card's edge)
    };
    // (A press moved away from a picture drags the picture out of the window.)
    const std::vector<Case> cases = {
        {"the like button", [](TweetCard& card) {
           return gtk::find<Gtk::Widget>(card, [](Gtk::Widget& w) { return w.get_accessible()->get_name() == "Like"; });
         }},
        {"the author", [](TweetCard& card) { return gtk::findLabel(card, "Ada Lovelace"); }},
        {"the quoted tweet", [](TweetCard& card) { return gtk::findLabel(card, "Quinn Quoted"); }},
        {"the card's edge (a drag)", nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(direction == Gtk::TEXT_DIR_RTL ? "right to left, " : "left to right, ") + c.what);
      while (host_->dialogCount() > 0) host_->topDialog()->close();
      router_->go("/a");
      service_->asked.clear();
      TweetCard& card = show(fullTweet(), testing::builtInLightTheme(), true);
      const int edgeX = direction == Gtk::TEXT_DIR_RTL ? card.get_allocated_width() - 3 : 3;
      int x = edgeX, y = card.get_allocated_height() / 2;
      if (c.pressed) {
        Gtk::Widget* start = c.pressed(card);
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->translate_coordinates(card, start->get_allocated_width() / 2, start->get_allocated_height() / 2, x, y));
      }
      // Released on the card's edge, well away from where it was pressed.
      gtk::pointerDrag(card, x, y, edgeX, std::max(3, y - 40));
      testing::runUntilIdle();
      EXPECT_EQ(router_->location(), "/a") << "no page opens";
      EXPECT_EQ(service_->asked, std::vector<std::string>{}) << "nothing is sent";
      EXPECT_EQ(host_->dialogCount(), 0u) << "nothing shows";
    }
  }
}


// "Select to copy tweet text": a list card's text is selected by a drag and copied; a click that selects
// nothing still opens the tweet, and one while a selection shows drops the selection. Turned off, the
// text selects nothing and any click on it opens the tweet.
TEST_F(TweetReader, SelectToCopyTweetTextInAList) {
  LeftToRightAfter restore;
  inList_ = true;
  const std::string tweetPage = "/a/user/7/status/9001?transition=slide";
  const auto selection = [](ulo::TwitterText& text) {
    int start = 0, end = 0;
    return text.label().get_selection_bounds(start, end) ? text.label().get_text().substr(start, end - start)
                                                        : Glib::ustring();
  };
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    SCOPED_TRACE(direction == Gtk::TEXT_DIR_RTL ? "right to left" : "left to right");
    Gtk::Widget::set_default_direction(direction);
    container_->read(generalPreferencesProvider.notifier()).setListCopyMode(true);
    router_->go("/a");
    TweetCard& card = show(tweet(), testing::builtInLightTheme());
    ulo::TwitterText& text = textOf(card);
    // From the start of "Read" to the end of "and", across the hashtag.
    const auto [x0, y0] = spanPoint(text, spanIndex(text, "Read "));
    const auto [x1, y1] = spanPoint(text, spanIndex(text, " and "));
    gtk::pointerDrag(text.label(), static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 12, static_cast<int>(y1));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), "/a") << "a drag selects and opens nothing";
    const Glib::ustring selected = selection(text);
    EXPECT_NE(selected.raw().find("#GTK"), std::string::npos) << "selected: " << selected;
    Gtk::Clipboard::get()->set_text("before");
    gtk::pressKey(text.label(), GDK_KEY_c, GDK_CONTROL_MASK);
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), selected) << "the selection is copied";
    // A click while the selection shows drops it; the next one opens the tweet.
    const auto [vx, vy] = spanPoint(text, spanIndex(text, " with "));
    gtk::pointerClick(text.label(), static_cast<int>(vx), static_cast<int>(vy));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), "/a");
    EXPECT_EQ(selection(text), "");
    const auto [wx, wy] = spanPoint(text, spanIndex(text, " today"));
    gtk::pointerClick(text.label(), static_cast<int>(wx), static_cast<int>(wy));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), tweetPage) << "a click that selects nothing opens the tweet";

    container_->read(generalPreferencesProvider.notifier()).setListCopyMode(false);
    router_->go("/a");
    TweetCard& plain = show(tweet(), testing::builtInLightTheme());
    ulo::TwitterText& plainText = textOf(plain);
    EXPECT_FALSE(plainText.label().get_selectable());
    const auto [p0, q0] = spanPoint(plainText, spanIndex(plainText, "Read "));
    const auto [p1, q1] = spanPoint(plainText, spanIndex(plainText, " and "));
    gtk::pointerDrag(plainText.label(), static_cast<int>(p0), static_cast<int>(q0), static_cast<int>(p1) + 12, static_cast<int>(q1));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), "/a") << "a drag opens nothing";
    EXPECT_EQ(selection(plainText), "");
    gtk::pointerClick(plainText.label(), static_cast<int>(p0), static_cast<int>(q0));
    testing::runUntilIdle();
    EXPECT_EQ(router_->location(), tweetPage);
  }
  // The detail page's card keeps its text selectable whatever the setting, and a click there opens nothing.
  router_->go("/a");
  TweetCard& detail = show(tweet(), testing::builtInLightTheme(), false);
  EXPECT_TRUE(textOf(detail).label().get_selectable());
  clickAt(textOf(detail).label());
  testing::runUntilIdle();
  EXPECT_EQ(router_->location(), "/a");
}

}  // namespace
}  // namespace murmel::tweet
