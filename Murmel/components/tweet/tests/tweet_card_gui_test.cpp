// A sheet of cards from real captured tweets (plain, retweet, quote, reply, one to four pictures, video,
// GIF, long text, card preview, right-to-left text, emoji, sensitive media) in the light and the dark
// theme, saved as test-artifacts/tweet-cards-light.png and -dark.png; and the card's live binding.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "murmel/api/translate_service.h"
#include "murmel/async/promise.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/interface_language.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/startup/app_globals.h"
#include "murmel/media/media_gallery.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/overlay_host.h"
#include "murmel/video_player/media_preferences.h"
#include "ulo/image/hero.h"
#include "ulo/image/photo_gallery.h"
#include "murmel/services/picture_loader.h"
#include "murmel/services/time_ticker.h"
#include "murmel/settings/translate_preferences.h"
#include "murmel/tweet/glyph_button.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_list.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/image_loader.h"
#include "ulo/text/twitter_text.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"

namespace murmel::tweet {
namespace {

namespace gtk = testing::gtk;
using data::LegacyTweetData;

// The action button inside `root` that shows `count`, if any.
GlyphButton* buttonCounting(Gtk::Widget& root, const std::string& count) {
  return gtk::find<GlyphButton>(root, [&](GlyphButton& b) { return b.count() == count; });
}

std::vector<LegacyTweetData> capturedTweets() {
  std::vector<LegacyTweetData> out;
  std::set<std::string> seen;
  for (const auto& capture : data_test::tweetCaptures()) {
    std::vector<tarvix::TweetApiUtils> records;
    try {
      records = data_test::captureRecords(capture);
    } catch (...) {
      continue;
    }
    for (const auto& record : records) {
      if (!record.tweet) continue;
      try {
        LegacyTweetData t = LegacyTweetData::fromV3(*record.tweet);
        if (seen.insert(t.originalId).second) out.push_back(std::move(t));
      } catch (...) {
      }
    }
  }
  return out;
}

using OfflineService = tweet_test::OfflineTweetService;  // no service here

using NoTranslator = tweet_test::OfflineTranslator;

// Translates anything into English, and remembers what it was asked.
class EchoTranslator final : public TweetTranslator {
 public:
  std::string targetLanguage(const std::string&) const override { return "en"; }
  async::Task<data::Translation> translate(std::string text, std::string target) override {
    asked.push_back(text);
    co_return data::Translation{.original = text, .text = "[" + target + "] " + text, .languageCode = "fr"};
  }
  std::vector<std::string> asked;
};

// Service actions that wait until the test answers them, as a slow service does.
class HeldTweetService final : public TweetService {
 public:
  async::Task<void> favorite(std::string id) override { return held("favorite " + id); }
  async::Task<void> unfavorite(std::string id) override { return held("unfavorite " + id); }
  async::Task<void> retweet(std::string id) override { return held("retweet " + id); }
  async::Task<void> unretweet(std::string id) override { return held("unretweet " + id); }
  async::Task<void> bookmark(std::string id) override { return held("bookmark " + id); }
  async::Task<void> unbookmark(std::string id) override { return held("unbookmark " + id); }
  async::Task<void> deleteTweet(std::string id) override { return held("delete " + id); }

  void answerAll() {
    auto answering = std::move(pending_);
    pending_.clear();
    for (auto& answer : answering) answer.setValue();
  }
  std::vector<std::string> asked;

 private:
  async::Task<void> held(std::string what) {
    asked.push_back(std::move(what));
    async::Promise<void> answer;
    pending_.push_back(answer);
    const async::Future<void> answered = answer.future();
    co_await answered;
  }
  std::vector<async::Promise<void>> pending_;
};

// A window on screen, where the pointer clicks it through the display server, that is always as large as
// its content needs at the least, as an offscreen window is: the cards' widths are the columns' own.
class LeastWindow : public Gtk::Window {
 public:
  LeastWindow() { set_resizable(false); }  // follows its content's size, smaller too

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Window::get_preferred_width_vfunc(minimum, natural);
    natural = minimum;
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Window::get_preferred_height_for_width_vfunc(width, minimum, natural);
    natural = minimum;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    Gtk::Window::get_preferred_height_vfunc(minimum, natural);
    natural = minimum;
  }
};

// The desktop's context menu and clipboard, as the picture asks them: what it offers, and what was copied.
class RecordingMenu final : public plugins::ContextMenu {
 public:
  void show(Gtk::Widget& anchor, int, int, std::vector<plugins::MenuItem> items,
            std::function<void(std::optional<std::string>)> onClosed) override {
    this->anchor = &anchor;
    labels.clear();
    for (const auto& item : items) {
      if (!item.separator) labels.push_back(item.label);
    }
    choose = std::move(onClosed);
  }
  Gtk::Widget* anchor = nullptr;
  std::vector<std::string> labels;
  std::function<void(std::optional<std::string>)> choose;
};
class RecordingClipboard final : public plugins::Clipboard {
 public:
  void setText(const std::string&) override {}
  void requestText(std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
  void setImage(const Glib::RefPtr<Gdk::Pixbuf>& image) override { images.push_back(image); }
  void requestImage(std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done) override { done({}); }
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> images;
};

class TweetCardSheet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  void SetUp() override {
    useTranslator(std::make_shared<NoTranslator>());
    window_.move(0, 0);  // on screen, where the pointer clicks it
  }

  // `translator` null: the translator of the engine chosen in the settings, made anew when it changes.
  void useTranslator(std::shared_ptr<TweetTranslator> translator,
                     std::shared_ptr<TweetService> service = std::make_shared<OfflineService>()) {
    auto loader = testing::pictureLoader(dir_ / "image_cache", testing::addressPicturePng);
    std::vector<state::Override> overrides{
        pictureLoaderProvider.overrideWithValue(loader),
        tweetServiceProvider.overrideWithValue(std::move(service)),
        clockProvider.overrideWithValue([this] { return now_; }),
        mediaPlaybackPreferencesProvider.overrideWithValue(MediaPlaybackPreferences{.autoplayGifs = 2, .autoplayVideos = 2}),
        sharedPreferencesProvider.overrideWithValue(store_),
        mediaShellProvider.overrideWithValue(MediaShell{menu_, clipboard_}),
    };
    if (translator) overrides.push_back(tweetTranslatorProvider.overrideWithValue(std::move(translator)));
    container_.reset();
    container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }

  // The tweet of one kind of `pick`'s (empty when the captures hold none).
  LegacyTweetData picked(const std::string& kind) {
    for (const auto& [name, t] : pick()) {
      if (name == kind) return t;
    }
    return {};
  }

  // The display's text size step set to `step` and the window painted with it; the step's size delta.
  int useTextSizeStep(std::int64_t step) {
    container_->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(step);
    testing::runUntilIdle();
    gtk::waitForPaint(window_);
    return static_cast<int>(2 * step);
  }

  // `tweet`'s card alone in a window 560 wide, laid out in `direction`, in the light theme.
  TweetCard* cardIn(Gtk::TextDirection direction, const LegacyTweetData& tweet, const TweetCardOptions& options) {
    Gtk::Widget::set_default_direction(direction);
    OverlayHost* host = cardInHost(testing::builtInLightTheme(), tweet, options, 560, 620);
    return gtk::find<TweetCard>(*host, [](TweetCard&) { return true; });
  }

  // One tweet of each kind the card must show, picked from the captures by what it holds.
  std::vector<std::pair<std::string, LegacyTweetData>> pick() {
    const auto pool = capturedTweets();
    std::vector<std::pair<std::string, std::function<bool(const LegacyTweetData&)>>> kinds = {
        {"plain", [](const auto& t) { return t.media.empty() && !t.quote && !t.isRetweet() && !t.parentTweetId && t.hasText() && t.visibleText.size() < 140; }},
        {"retweet", [](const auto& t) { return t.isRetweet(); }},
        {"quote", [](const auto& t) { return t.quote && !t.isRetweet(); }},
        {"reply", [](const auto& t) { return t.parentTweetId.has_value() && t.media.empty(); }},
        {"one picture", [](const auto& t) { return t.hasImages() && t.media.size() == 1; }},
        {"two pictures", [](const auto& t) { return t.hasImages() && t.media.size() == 2; }},
        {"three pictures", [](const auto& t) { return t.hasImages() && t.media.size() == 3; }},
        {"four pictures", [](const auto& t) { return t.hasImages() && t.media.size() == 4; }},
        {"video", [](const auto& t) { return t.mediaType() == data::MediaType::video; }},
        {"gif", [](const auto& t) { return t.mediaType() == data::MediaType::gif; }},
        {"long text", [](const auto& t) { return t.visibleText.size() > 400; }},
        {"card preview", [](const auto& t) { return t.previewUrl.has_value() && t.media.empty(); }},
        {"right to left", [](const auto& t) { return t.isRtlLanguage(); }},
        {"emoji", [](const auto& t) { return t.visibleText.find("\xF0\x9F") != std::string::npos && t.media.empty(); }},
        {"sensitive", [](const auto& t) { return t.possiblySensitive && !t.media.empty(); }},
    };
    std::vector<std::pair<std::string, LegacyTweetData>> out;
    std::set<std::string> used;
    for (const auto& [name, match] : kinds) {
      for (const auto& t : pool) {
        if (match(t) && !used.contains(t.originalId)) {
          used.insert(t.originalId);
          out.emplace_back(name, t);
          break;
        }
      }
    }
    return out;
  }

  void build(const BrindleTheme& theme, const std::vector<std::pair<std::string, LegacyTweetData>>& tweets) {
    const ulo::ThemeData& t = theme.themeData();
    if (page_) window_.remove();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    page_->get_style_context()->add_class("brindle-scaffold");
    page_->set_border_width(16);
    std::vector<Gtk::Box*> columns;
    for (int i = 0; i < 4; ++i) {
      auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
      column->set_size_request(420, -1);
      page_->pack_start(*column, Gtk::PACK_SHRINK);
      columns.push_back(column);
    }
    std::vector<int> heights(4, 0);
    for (const auto& [name, tweet] : tweets) {
      TweetCardOptions options;
      options.theme = &t;
      options.isFromList = true;
      options.signedInUserId = signedIn_;
      auto* card = Gtk::manage(new TweetCard(*container_, tweet, options));
      card->set_tooltip_text(name);
      int minimum = 0, natural = 0;
      card->show_all();
      card->get_preferred_height_for_width(420, minimum, natural);
      const auto shortest = std::min_element(heights.begin(), heights.end()) - heights.begin();
      heights[shortest] += natural + 16;
      columns[shortest]->pack_start(*card, Gtk::PACK_SHRINK);
    }
    window_.add(*page_);
    window_.show_all();
  }

  // The captured tweet of four pictures.
  LegacyTweetData fourPictures() {
    LegacyTweetData tweet;
    for (const auto& [name, t] : pick()) {
      if (name == "four pictures") tweet = t;
    }
    EXPECT_EQ(tweet.media.size(), 4u);
    return tweet;
  }
  // The captured tweet of four pictures whose last is made a GIF's still ("A cat waves").
  LegacyTweetData picturesAndAGif() {
    LegacyTweetData tweet = fourPictures();
    data::VideoMediaData clip;
    clip.type = data::MediaType::gif;
    clip.thumbnail = data::ImageMediaData{"https://pbs.example/tweet_video_thumb/clip", 1.0};
    if (tweet.media.size() == 4) tweet.media[3] = clip;
    return tweet;
  }
  // The media slot of the card `cardInHost` shows.
  static Gtk::EventBox* mediaOf(OverlayHost& host) {
    return gtk::find<Gtk::EventBox>(host, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
  }

  OverlayHost* cardInHost(const BrindleTheme& theme, const LegacyTweetData& tweet, TweetCardOptions options, int width,
                          int height) {
    EXPECT_TRUE(sheet_.apply(theme));
    if (page_) window_.remove();
    options.theme = &theme.themeData();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    auto* host = Gtk::manage(new OverlayHost());
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
    column->get_style_context()->add_class("brindle-scaffold");
    column->set_border_width(16);
    column->pack_start(*Gtk::manage(new TweetCard(*container_, tweet, options)), Gtk::PACK_SHRINK);
    host->add(*column);
    page_->pack_start(*host, Gtk::PACK_EXPAND_WIDGET);
    page_->set_size_request(width, height);
    window_.add(*page_);
    window_.show_all();
    testing::runUntilIdle();  // the first frame hands the tweet to its live copy, which rebuilds the card
    gtk::waitForPaint(window_);  // laid out again: clicks land where the pictures are
    return host;
  }

  // `tweet`, in French, alone in the window 480 wide with `config` (which outlives the card), in `theme`.
  TweetCard& frenchCardAlone(LegacyTweetData tweet, const TweetCardConfig& config, const BrindleTheme& theme) {
    tweet.text = tweet.visibleText = "Bonjour tout le monde";
    tweet.lang = "fr";
    TweetCardOptions options;
    options.theme = &theme.themeData();
    options.config = &config;
    return cardAlone(tweet, options);
  }
  // `tweet` alone in the window 480 wide, built with `options`.
  TweetCard& cardAlone(const LegacyTweetData& tweet, const TweetCardOptions& options) {
    if (page_) window_.remove();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    auto& card = *Gtk::manage(new TweetCard(*container_, tweet, options));
    card.set_size_request(480, -1);
    page_->pack_start(card, Gtk::PACK_SHRINK);
    window_.add(*page_);
    window_.show_all();
    testing::runUntilIdle();
    gtk::waitForPaint(window_);
    return card;
  }
  static Gtk::Widget* translationPartOf(Gtk::Widget& card) {
    return gtk::find<Gtk::Widget>(card, [](Gtk::Widget& w) { return w.get_name() == "tweet-translation"; });
  }

  testing::TempDir dir_;
  std::shared_ptr<prefs::PreferenceStore> store_ = prefs::PreferenceStore::load(dir_.path() / "prefs.json");
  std::shared_ptr<RecordingMenu> menu_ = std::make_shared<RecordingMenu>();
  std::shared_ptr<RecordingClipboard> clipboard_ = std::make_shared<RecordingClipboard>();
  std::unique_ptr<state::ProviderContainer> container_;
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
  std::string signedIn_;
  LeastWindow window_;
  testing::ThemedSheet sheet_{window_};
  std::unique_ptr<Gtk::Box> page_;
};

TEST_F(TweetCardSheet, RealTweetsInTheLightAndTheDarkTheme) {
  auto tweets = pick();
  std::string kinds;
  for (const auto& [name, t] : tweets) kinds += name + ", ";
  // The captures hold no sensitive tweet with media: the cover is shown on a captured picture tweet marked so.
  for (const auto& [name, t] : tweets) {
    if (name != "one picture") continue;
    LegacyTweetData sensitive = t;
    sensitive.possiblySensitive = true;
    sensitive.originalId = sensitive.id = t.id + "-sensitive";
    tweets.emplace_back("sensitive", sensitive);
    break;
  }
  // The captures hold no right-to-left tweet and no long note: both are made from a captured plain one.
  const LegacyTweetData plain = tweets.front().second;
  const auto has = [&](const std::string& kind) {
    return std::any_of(tweets.begin(), tweets.end(), [&](const auto& p) { return p.first == kind; });
  };
  if (!has("right to left")) {
    LegacyTweetData rtl = plain;
    rtl.originalId = rtl.id = plain.id + "-rtl";
    rtl.lang = "ar";
    rtl.text = rtl.visibleText = "مرحبا بكم في مورمل، تطبيق سطح المكتب لقراءة التغريدات. هذا النص يُكتب من اليمين إلى اليسار.";
    rtl.entities = {};
    tweets.emplace_back("right to left", rtl);
  }
  if (!has("long text")) {
    LegacyTweetData note = plain;
    note.originalId = note.id = plain.id + "-long";
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "Paragraph " + std::to_string(i) + " of a long note that runs past the line limit of a list card. ";
    note.text = note.visibleText = text;
    note.entities = {};
    tweets.emplace_back("long text", note);
  }
  kinds.clear();
  for (const auto& [name, t] : tweets) kinds += name + ", ";
  std::cout << "kinds shown: " << kinds << "\n";
  ASSERT_GE(tweets.size(), 10u) << kinds;
  // Pin the clock just after the newest tweet so the relative times read like a live timeline.
  for (const auto& [_, t] : tweets) now_ = std::max(now_, std::chrono::system_clock::time_point(t.createdAt));
  now_ = std::chrono::system_clock::time_point(tweets.front().second.createdAt) + std::chrono::minutes(42);

  (void)ulo::Preferences(store_).setInt("list_max_line", 8);  // as the settings page stores it
  sheet_.drawLightAndDark("tweet-cards", [&](const BrindleTheme& theme) { build(theme, tweets); });
  // The long note is cut at the stored limit and offers the rest.
  auto* longCard = gtk::find<TweetCard>(window_, [](TweetCard& c) { return c.get_tooltip_text() == "long text"; });
  ASSERT_NE(longCard, nullptr);
  auto* text = gtk::find<ulo::TwitterText>(*longCard, [](auto&) { return true; });
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->showsMore());

  // Nothing is wider than its column: every card got the column's width.
  gtk::find<TweetCard>(window_, [&](TweetCard& card) {
    EXPECT_EQ(card.get_allocated_width(), 420);
    return false;
  });
}

TEST_F(TweetCardSheet, CardsFollowTheLiveCopyAndShareOneTicker) {
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  LegacyTweetData tweet;
  tweet.originalId = tweet.id = "777";
  tweet.text = tweet.visibleText = "hello";
  tweet.user = data::UserData{.id = "1", .name = "Ada", .screenName = "ada"};
  tweet.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now_ - std::chrono::minutes(5));
  tweet.favoriteCount = 1234;
  tweet.retweetCount = 12'345;
  TweetCardOptions options;
  options.theme = &light.themeData();
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  auto& first = *Gtk::manage(new TweetCard(*container_, tweet, options));
  auto& second = *Gtk::manage(new TweetCard(*container_, tweet, options));
  box->pack_start(first, Gtk::PACK_SHRINK);
  box->pack_start(second, Gtk::PACK_SHRINK);
  window_.add(*box);
  window_.show_all();
  testing::runUntilIdle();  // the first frame initialises the live copy
  EXPECT_TRUE(buttonCounting(first, "1.2K") != nullptr);
  EXPECT_TRUE(buttonCounting(first, "12.3K") != nullptr) << "thousands with one decimal";
  EXPECT_TRUE(gtk::findLabel(first, "@ada · 5m ago") != nullptr || gtk::findLabel(first, "@ada · 5 min. ago") != nullptr);

  // A like from the first card shows on the second at once (the request itself fails: no client here).
  std::vector<std::pair<bool, bool>> seen;  // (first card, second card) liked, at each change
  auto watch = container_->listen(tweetProvider("777"), [&](const std::optional<LegacyTweetData>&) {
    seen.emplace_back(first.shown().favorited, second.shown().favorited);
  });
  first.delegates().onFavorite(*container_);
  testing::runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
  EXPECT_FALSE(second.shown().favorited);
  // Both cards' relative times hang on the same ticker.
  EXPECT_EQ(container_->read(timeTickerProvider)->listeners(), 2u);
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

TEST_F(TweetCardSheet, ListShowsCardsWithGapsAndDefersBuilds) {
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  auto tweets = capturedTweets();
  tweets.resize(std::min<std::size_t>(tweets.size(), 30));
  appGlobals().frameWidgetHightMapCache[tweets[0].id] = 512;
  appGlobals().frameWidgetHightMapCache.erase(tweets[1].id);  // never measured
  TweetListOptions options;
  options.card.theme = &light.themeData();
  options.deferredBuild = true;
  std::vector<std::pair<std::size_t, std::size_t>> layouts;
  options.onLayout = [&](std::size_t first, std::size_t last) { layouts.emplace_back(first, last); };
  auto* list = Gtk::manage(new TweetList(*container_, tweets, options));
  EXPECT_EQ(list->count(), 2 * tweets.size() - 1);
  window_.set_size_request(480, 900);
  window_.add(*list);
  window_.show_all();
  list->layoutNow();
  // Deferred: the measured card reserves its height, the others 300, before they are built.
  ASSERT_NE(list->itemWidget(0), nullptr);
  int minimum = 0, natural = 0;
  list->itemWidget(0)->get_preferred_height(minimum, natural);
  EXPECT_EQ(natural, 512);
  list->itemWidget(2)->get_preferred_height(minimum, natural);
  EXPECT_EQ(natural, 300);
  testing::runUntilIdle();
  EXPECT_NE(gtk::find<TweetCard>(*list->itemWidget(0), [](TweetCard&) { return true; }), nullptr);
  EXPECT_EQ(gtk::find<TweetCard>(*list->itemWidget(1), [](TweetCard&) { return true; }), nullptr);  // a gap
  ASSERT_FALSE(layouts.empty());
  EXPECT_EQ(layouts.back().first, 0u);
  // Once the cards have come, each row is drawn at the height the list measured for it, so no card runs
  // under the next one (a row that was an empty placeholder when first asked must not keep being
  // measured as one).
  for (int i = 0; i < 3; ++i) {
    testing::runUntilIdle();
    gtk::waitForPaint(window_);
  }
  const auto first = list->firstLaidOutIndex(), last = list->lastLaidOutIndex();
  ASSERT_TRUE(first && last);
  int cards = 0;
  for (std::size_t i = *first; i <= *last; ++i) {
    Gtk::Widget* item = list->itemWidget(i);
    if (item == nullptr || item->get_parent() == nullptr) continue;
    const Gtk::Allocation row = item->get_parent()->get_allocation();
    EXPECT_EQ(row.get_height(), static_cast<int>(list->geometry().heightOf(i))) << "item " << i;
    if (auto* card = gtk::find<TweetCard>(*item, [](TweetCard&) { return true; })) {
      ++cards;
      EXPECT_EQ(card->get_allocated_height(), row.get_height()) << "item " << i;
    }
    if (Gtk::Widget* next = list->itemWidget(i + 1); next != nullptr && next->get_parent() != nullptr) {
      EXPECT_GE(next->get_parent()->get_allocation().get_y(), row.get_y() + row.get_height()) << "item " << i;
    }
  }
  EXPECT_GE(cards, 3);
  sheet_.draw("tweet-list-light.png");
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

// An Arabic tweet's text is set against the card's right edge, its start edge, in the Arabic and the
// English interface: a line ends within the card's padding of it, and a short text leaves the room on
// the left.
TEST_F(TweetCardSheet, AnArabicTweetsTextStandsAgainstTheRightEdgeInEitherInterface) {
  const LegacyTweetData plain = capturedTweets().front();
  const auto arabic = [&](const std::string& id, const std::string& text) {
    LegacyTweetData t = plain;
    t.originalId = t.id = id;
    t.lang = "ar";
    t.text = t.visibleText = text;
    t.entities = {};
    t.media = {};
    t.quote.reset();
    return t;
  };
  const std::vector<std::pair<std::string, LegacyTweetData>> tweets = {
      {"one line", arabic("7100000000000000001", "صباح الخير من مورمل")},
      {"several lines", arabic("7100000000000000002",
                               "مرحبا بكم في مورمل، تطبيق سطح المكتب لقراءة التغريدات. هذا النص يُكتب من اليمين إلى "
                               "اليسار ويمتد على عدة أسطر في البطاقة حتى يبلغ حافتها.")},
  };
  (void)ulo::Preferences(store_).setInt("list_max_line", 8);
  testing::InterfaceLanguage interface("en");
  for (const std::string language : {"en", "ar"}) {
    interface.use(language);
    for (const auto& [kind, tweet] : tweets) {
      for (const auto& [theme, variant] : {std::pair{&testing::builtInLightTheme(), "light"},
                                           std::pair{&testing::builtInDarkTheme(), "dark"}}) {
        SCOPED_TRACE(language + " interface, " + kind + ", " + variant);
        TweetCardOptions options;
        options.isFromList = true;  // as in a timeline, with its line limit
        OverlayHost* host = cardInHost(*theme, tweet, options, 472, 420);
        auto* card = gtk::find<TweetCard>(*host, [](TweetCard&) { return true; });
        ASSERT_NE(card, nullptr);
        auto* text = gtk::find<ulo::TwitterText>(*card, [](auto&) { return true; });
        ASSERT_NE(text, nullptr);
        const auto drawn = gtk::textExtentsIn(text->label(), *card);
        ASSERT_TRUE(drawn.has_value());
        const int padding = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme->themeData()).base);
        const int rightGap = card->get_allocated_width() - (drawn->get_x() + drawn->get_width());
        EXPECT_GE(rightGap, 0);
        EXPECT_LE(rightGap, padding + 1) << "the text ends " << rightGap << " px short of the right edge";
        if (kind == std::string("one line")) {
          EXPECT_GT(drawn->get_x(), card->get_allocated_width() / 3) << "the short text stands at the right";
        }
        if (kind == std::string("several lines")) {
          EXPECT_GT(text->label().get_layout()->get_line_count(), 1);
          gtk::drawToPng(window_, "tweet-card-arabic-" + language + "-" + variant + ".png");
        }
      }
    }
  }
}

// In the Arabic interface the actions sheet's "mute @ada" keeps the handle whole: the "@" stands left of
// the name, as the handle reads everywhere.
TEST_F(TweetCardSheet, AHandleInAnArabicMenuEntryReadsLeftToRight) {
  LegacyTweetData tweet = capturedTweets().front();
  tweet.user = data::UserData{.id = "7", .name = "Ada Lovelace", .screenName = "ada"};
  testing::InterfaceLanguage arabic("ar");
  for (const auto& [theme, variant] : {std::pair{&testing::builtInLightTheme(), "light"},
                                       std::pair{&testing::builtInDarkTheme(), "dark"}}) {
    SCOPED_TRACE(variant);
    OverlayHost* host = cardInHost(*theme, tweet, {}, 560, 620);
    auto* more = gtk::find<Gtk::Button>(
        *host, [](Gtk::Button& b) { return b.get_accessible()->get_name() == S::current().moreActions(); });
    ASSERT_NE(more, nullptr);
    gtk::pointerClick(*more);
    ASSERT_TRUE(testing::runUntil([&] { return host->dialogCount() == 1u; }));
    testing::runUntilIdle();
    gtk::waitForPaint(window_);  // the entries laid out at their width
    int checked = 0;
    for (const auto& [entry, word] : {std::pair{"mute", &S::mute}, std::pair{"block", &S::block}}) {
      SCOPED_TRACE(entry);
      const std::string start = (S::current().*word)();
      auto* label = gtk::find<Gtk::Label>(*host, [&](Gtk::Label& l) {
        const std::string shown = l.get_text();
        return l.get_mapped() && shown.rfind(start, 0) == 0 && shown.find("ada") != std::string::npos;
      });
      ASSERT_NE(label, nullptr);
      const std::string shown = label->get_text();
      const auto at = shown.find('@');
      ASSERT_NE(at, std::string::npos);
      const auto name = shown.find("ada", at);
      ASSERT_EQ(label->get_layout()->get_line_count(), 1) << shown;
      const Pango::Rectangle atSign = label->get_layout()->index_to_pos(static_cast<int>(at));
      const Pango::Rectangle first = label->get_layout()->index_to_pos(static_cast<int>(name));
      const Pango::Rectangle last = label->get_layout()->index_to_pos(static_cast<int>(name + 2));
      EXPECT_LT(atSign.get_x(), first.get_x()) << "\"@\" drawn right of the name: " << shown;
      EXPECT_LT(first.get_x(), last.get_x()) << shown;
      ++checked;
    }
    EXPECT_EQ(checked, 2);
    gtk::drawToPng(window_, std::string("tweet-actions-sheet-ar-") + variant + ".png");
  }
}

TEST_F(TweetCardSheet, MoreButtonOpensTheActionsSheetWhoseEntriesActAndClose) {
  LegacyTweetData tweet;
  tweet.originalId = tweet.id = "4242";
  tweet.text = tweet.visibleText = "A tweet of mine, with text to copy.";
  tweet.user = data::UserData{.id = "42", .name = "Ada Lovelace", .screenName = "ada"};
  tweet.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now_ - std::chrono::minutes(12));
  std::vector<std::string> called;
  TweetCardOptions options;
  options.signedInUserId = "42";
  options.createDelegates = [&called](const LegacyTweetData& t) {
    TweetDelegates d = defaultTweetDelegates(t);
    d.onCopyText = [&called](ViewRef) { called.push_back("copy"); };
    d.onDelete = [&called](ViewRef) { called.push_back("delete"); };
    d.onMute = nullptr;  // an entry without its callback only closes the sheet
    return d;
  };
  const auto open = [&](const BrindleTheme& theme) {
    OverlayHost* host = cardInHost(theme, tweet, options, 560, 620);
    auto* more = gtk::find<Gtk::Button>(*host, [](Gtk::Button& b) { return b.get_accessible()->get_name() == "More"; });
    EXPECT_NE(more, nullptr);
    if (more != nullptr) gtk::pointerClick(*more);
    return host;
  };
  const auto tile = [](OverlayHost& host, const std::string& name) {
    return gtk::find<ulo::UloListTile>(host, [&](ulo::UloListTile& t) { return t.get_name() == name; });
  };

  OverlayHost* host = open(testing::builtInLightTheme());
  ASSERT_EQ(host->dialogCount(), 1u);
  int tiles = 0;
  gtk::find<ulo::UloListTile>(*host, [&](ulo::UloListTile&) { return ++tiles, false; });
  EXPECT_EQ(tiles, 8) << "the user's own tweet: delete first, then the seven others";
  sheet_.draw("tweet-actions-sheet-light.png");
  gtk::pointerClick(*tile(*host, "Copy"));
  testing::runUntilIdle();
  EXPECT_EQ(called, std::vector<std::string>{"copy"});
  EXPECT_EQ(host->dialogCount(), 0u) << "the sheet closes after its action";

  host = open(testing::builtInDarkTheme());
  ASSERT_EQ(host->dialogCount(), 1u);
  sheet_.draw("tweet-actions-sheet-dark.png");
  gtk::pointerClick(*tile(*host, "Mute \u2066@ada\u2069"));
  testing::runUntilIdle();
  EXPECT_EQ(host->dialogCount(), 0u);
  EXPECT_EQ(called, std::vector<std::string>{"copy"});
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

// The gallery turns its pages by a drag and by keys: no previous or next buttons stand over the pictures,
// on the first page, a middle one or the last.
TEST_F(TweetCardSheet, TheGalleryHasNoArrowsOverItsPictures) {
  LegacyTweetData tweet;
  for (const auto& [name, t] : pick()) {
    if (name == "four pictures") tweet = t;
  }
  ASSERT_EQ(tweet.media.size(), 4u);
  for (const bool dark : {false, true}) {
    OverlayHost* host = cardInHost(dark ? testing::builtInDarkTheme() : testing::builtInLightTheme(), tweet, {}, 900, 640);
    auto* media = gtk::find<Gtk::EventBox>(*host, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
    ASSERT_NE(media, nullptr);
    gtk::pointerClick(*media, media->get_allocated_width() / 4, media->get_allocated_height() / 4);
    auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
    ASSERT_NE(gallery, nullptr);
    for (const int page : {0, 1, 3}) {
      gallery->showPage(page);
      testing::runUntilIdle();
      std::vector<std::string> buttons;
      gtk::find<Gtk::Button>(*host, [&](Gtk::Button& b) {
        if (b.is_visible()) buttons.push_back(b.get_accessible()->get_name());
        return false;
      });
      for (const char* arrow : {"Previous picture", "Next picture"}) {
        EXPECT_EQ(std::count(buttons.begin(), buttons.end(), arrow), 0) << arrow << " on page " << page;
      }
    }
    gallery->showPage(1);
    sheet_.draw(std::string("tweet-gallery-no-arrows-") + (dark ? "dark.png" : "light.png"));
    host->topDialog()->close();
    testing::runUntilIdle();
  }
}

TEST_F(TweetCardSheet, PictureOpensTheGalleryOnItPagesAndLikesThroughTheLiveCopy) {
  LegacyTweetData tweet;
  for (const auto& [name, t] : pick()) {
    if (name == "four pictures") tweet = t;
  }
  ASSERT_EQ(tweet.media.size(), 4u);
  tweet.favorited = false;
  const auto open = [&](const BrindleTheme& theme) { return cardInHost(theme, tweet, {}, 900, 640); };
  OverlayHost* host = open(testing::builtInLightTheme());
  auto* media = gtk::find<Gtk::EventBox>(*host, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
  ASSERT_NE(media, nullptr);
  // Four pictures in a 2 × 2 grid: the third is bottom left.
  const int w = media->get_allocated_width(), h = media->get_allocated_height();
  gtk::pointerClick(*media, static_cast<int>(w * 0.25), static_cast<int>(h * 0.75));
  ASSERT_EQ(host->dialogCount(), 1u) << "a click on a picture opens the gallery";
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->index(), 2);
  // The gallery pages without a count of its own over the pictures.
  const auto counted = [&] {
    return gtk::find<Gtk::Label>(*host, [](Gtk::Label& l) { return l.get_text().find(" / ") != Glib::ustring::npos; });
  };
  EXPECT_EQ(counted(), nullptr);
  gallery->showPage(0);
  EXPECT_EQ(gallery->index(), 0);
  EXPECT_EQ(counted(), nullptr);
  gallery->showPage(2);
  sheet_.draw("tweet-gallery-light.png");

  // The bar's like button acts on the tweet's live copy, which every card of the tweet shows.
  // The bar's, over the page: not the card's, which the gallery covers.
  Gtk::Button* like = nullptr;
  gtk::find<Gtk::Button>(*host, [&](Gtk::Button& b) {
    if (b.get_accessible()->get_name() == "Like") like = &b;
    return false;
  });
  ASSERT_NE(like, nullptr);
  for (Gtk::Widget* up = like; up != nullptr; up = up->get_parent()) ASSERT_EQ(dynamic_cast<TweetCard*>(up), nullptr);
  std::vector<bool> liked;
  auto watch = container_->listen(tweetProvider(tweet.originalId), [&](const std::optional<LegacyTweetData>& t) {
    if (t) liked.push_back(t->favorited);
  });
  gtk::pointerClick(*like);
  ASSERT_FALSE(liked.empty());
  EXPECT_TRUE(liked.front()) << "liked at once, before the (failing) request returns";
  testing::runUntilIdle();
  host->topDialog()->close();

  host = open(testing::builtInDarkTheme());
  media = gtk::find<Gtk::EventBox>(*host, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
  gtk::pointerClick(*media, static_cast<int>(media->get_allocated_width() * 0.75),
                    static_cast<int>(media->get_allocated_height() * 0.25));
  gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->index(), 1);
  sheet_.draw("tweet-gallery-dark.png");
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

// A right click on a card's picture opens its own menu (copy, open, download, share) and the picture can
// be dragged out; a long press opens the media actions sheet; the still of a GIF has no menu of its own,
// its right click stands for the long press. In the gallery the picture has the same menu.
TEST_F(TweetCardSheet, PictureRightClickOpensItsMenuAndALongPressTheSheet) {
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  const LegacyTweetData tweet = picturesAndAGif();
  ASSERT_EQ(tweet.media.size(), 4u);
  OverlayHost* host = cardInHost(testing::builtInLightTheme(), tweet, {}, 900, 640);
  auto* media = mediaOf(*host);
  ASSERT_NE(media, nullptr);
  const int w = media->get_allocated_width(), h = media->get_allocated_height();
  const std::vector<std::string> entries{"Copy image", "Open in browser", "Download", "Share"};

  // The second picture, top right: its menu, no sheet; "Copy image" puts the picture on the clipboard.
  gtk::pointerClick(*media, static_cast<int>(w * 0.75), static_cast<int>(h * 0.25), 3);
  testing::runUntilIdle();
  EXPECT_EQ(host->dialogCount(), 0u) << "no sheet over the menu";
  EXPECT_EQ(menu_->labels, entries);
  auto* picture = dynamic_cast<ulo::BrindleImage*>(menu_->anchor);
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(gtk_drag_source_get_target_list(GTK_WIDGET(picture->gobj())), nullptr) << "it can be dragged out";
  menu_->choose(std::string("copy"));
  EXPECT_TRUE(testing::runUntil([&] { return !clipboard_->images.empty(); }));

  // The GIF's still, bottom right: the sheet, as a long press gives.
  menu_->labels.clear();
  gtk::pointerClick(*media, static_cast<int>(w * 0.75), static_cast<int>(h * 0.75), 3);
  testing::runUntilIdle();
  EXPECT_TRUE(menu_->labels.empty());
  ASSERT_EQ(host->dialogCount(), 1u);
  host->topDialog()->close();
  testing::runUntilIdle();

  // A long press on the first picture: the sheet, and its release opens nothing more.
  const auto at = gtk::detail::screenPoint(*media, static_cast<int>(w * 0.25), static_cast<int>(h * 0.25));
  ASSERT_TRUE(at);
  ASSERT_TRUE(testing::xvfb::movePointer(at->first, at->second));
  ASSERT_TRUE(testing::xvfb::pointerButton(1, true));
  EXPECT_TRUE(testing::runUntil([&] { return host->dialogCount() == 1u; })) << "the long press opens the sheet";
  ASSERT_TRUE(testing::xvfb::pointerButton(1, false));
  testing::runUntilIdle();
  EXPECT_EQ(host->dialogCount(), 1u);
  EXPECT_EQ(gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; }), nullptr) << "no gallery";
  EXPECT_TRUE(menu_->labels.empty());
  host->topDialog()->close();
  testing::runUntilIdle();

  // In the gallery the picture shown has the same menu.
  gtk::pointerClick(*media, static_cast<int>(w * 0.25), static_cast<int>(h * 0.25));
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  ASSERT_NE(gallery->currentPage(), nullptr);
  // Once the picture has flown in and arrived.
  EXPECT_TRUE(testing::runUntil([&] {
    auto* shown = dynamic_cast<ulo::ZoomablePicture*>(gallery->currentPage());
    return shown != nullptr && shown->hasPicture() &&
           gtk::find<ulo::HeroFlight>(*host, [](auto&) { return true; }) == nullptr;
  }));
  gtk::pointerClick(*gallery->currentPage(), 3);
  testing::runUntilIdle();
  EXPECT_EQ(menu_->labels, entries);
  EXPECT_EQ(menu_->anchor, gallery->currentPage());
  sheet_.draw("tweet-picture-menu-light.png");
}

// A screen reader hears each picture as a picture, and the author's picture by the author's name.
TEST_F(TweetCardSheet, PicturesAndTheAuthorAreNamedForAScreenReader) {
  LegacyTweetData tweet = picturesAndAGif();
  ASSERT_EQ(tweet.media.size(), 4u);
  OverlayHost* host = cardInHost(testing::builtInLightTheme(), tweet, {}, 900, 640);
  auto* media = mediaOf(*host);
  ASSERT_NE(media, nullptr);
  std::vector<std::string> names;
  gtk::find<ulo::BrindleImage>(*media, [&](ulo::BrindleImage& picture) {
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(picture.Gtk::Widget::gobj())), ATK_ROLE_IMAGE);
    names.push_back(atk_object_get_name(gtk_widget_get_accessible(picture.Gtk::Widget::gobj())));
    return false;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Picture", "Picture", "Picture", "Picture"}));
  auto* avatar = gtk::find<Gtk::Widget>(*host, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(avatar->gobj()))), tweet.user->name);

  // A GIF of its own plays in the card: its still is named as well.
  data::VideoMediaData clip;
  clip.type = data::MediaType::gif;
  clip.thumbnail = data::ImageMediaData{"https://pbs.example/tweet_video_thumb/clip", 1.0};
  tweet.id = tweet.originalId = "9001";
  tweet.media = {clip};
  host = cardInHost(testing::builtInLightTheme(), tweet, {}, 900, 640);
  media = gtk::find<Gtk::EventBox>(*host, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
  ASSERT_NE(media, nullptr);
  auto* still = gtk::find<ulo::BrindleImage>(*media, [](auto&) { return true; });
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(still->Gtk::Widget::gobj()))), "Picture");
}

TEST_F(TweetCardSheet, SettingsDecideLineLimitTimeFormAndButtonsAndThePinnedLineShows) {
  ulo::Preferences plain(store_);
  (void)plain.setInt("list_max_line", 3);
  // Stored before the program starts: nothing in the program writes it.
  (void)plain.setBool("showAbsoluteTime", true);
  useTranslator(std::make_shared<NoTranslator>());
  (void)plain.setBool("alwaysUse24HourFormat", true);
  (void)plain.setStringList("listBottomActionButton", {"share", "favorite"});
  ASSERT_TRUE(sheet_.apply(testing::builtInLightTheme()));
  LegacyTweetData tweet;
  tweet.originalId = tweet.id = "31337";
  tweet.user = data::UserData{.id = "1", .name = "Ada", .screenName = "ada"};
  tweet.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now_ - std::chrono::minutes(5));
  // A mention makes the text carry a link, which the line count must see through.
  tweet.text = "@bob";
  for (int i = 0; i < 40; ++i) tweet.text += " a sentence that keeps going";
  tweet.visibleText = tweet.text;
  tweet.entities.userMentions = {data::UserMentionData{.handle = "bob"}};
  int shown = 0;
  TweetCardOptions options;
  options.theme = &testing::builtInLightTheme().themeData();
  options.isFromList = true;
  options.createDelegates = [&shown](const LegacyTweetData& t) {
    TweetDelegates d = defaultTweetDelegates(t);
    d.onShowTweet = [&shown](ViewRef) { ++shown; };
    return d;
  };
  TweetCardConfig pinned = kDefaultTweetCardConfig();
  pinned.elements.insert(pinned.elements.begin(), TweetCardElement::pinned);
  TweetCardOptions pinnedOptions = options;
  pinnedOptions.config = &pinned;
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
  box->set_size_request(420, -1);
  auto& listCard = *Gtk::manage(new TweetCard(*container_, tweet, options));
  auto& pinnedCard = *Gtk::manage(new TweetCard(*container_, tweet, pinnedOptions));
  box->pack_start(listCard, Gtk::PACK_SHRINK);
  box->pack_start(pinnedCard, Gtk::PACK_SHRINK);
  window_.add(*box);
  window_.show_all();
  testing::runUntilIdle();
  gtk::waitForPaint(window_);
  testing::runUntilIdle();

  auto* text = gtk::find<ulo::TwitterText>(listCard, [](auto&) { return true; });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->label().get_lines(), 3);
  EXPECT_TRUE(text->showsMore());
  std::vector<std::string> buttons;
  gtk::find<Gtk::Button>(listCard, [&](Gtk::Button& b) {
    if (b.get_style_context()->has_class("tweet-action")) buttons.push_back(b.get_accessible()->get_name());
    return false;
  });
  EXPECT_EQ(buttons, (std::vector<std::string>{"Share", "Like"})) << "the stored order, reply left out of lists";
  // The absolute time: "@ada · HH:mm · date".
  auto* handle = gtk::find<Gtk::Label>(listCard, [](Gtk::Label& l) { return l.get_text().raw().rfind("@ada · ", 0) == 0; });
  ASSERT_NE(handle, nullptr);
  const std::string line = handle->get_text();
  EXPECT_EQ(std::count(line.begin(), line.end(), ':'), 1) << line;
  EXPECT_EQ(line.find("ago"), std::string::npos) << line;
  EXPECT_EQ(container_->read(timeTickerProvider)->listeners(), 0u) << "a fixed time needs no ticker";

  EXPECT_EQ(gtk::findLabel(listCard, "pinned"), nullptr);
  EXPECT_NE(gtk::findLabel(pinnedCard, "pinned"), nullptr);
  sheet_.draw("tweet-card-settings-light.png");
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

// Whether the window's pixel at the centre-left of `media` has the theme's primary colour (the
// sensitive cover), read from the surface the window was drawn to.
bool coverShown(const Cairo::RefPtr<Cairo::ImageSurface>& drawn, Gtk::Widget& window, Gtk::Widget& media,
                const ulo::Color& primary) {
  int x = 0, y = 0;
  if (!media.translate_coordinates(window, media.get_allocated_width() / 4, media.get_allocated_height() / 2, x, y)) {
    return false;
  }
  drawn->flush();
  const unsigned char* p = drawn->get_data() + y * drawn->get_stride() + x * 4;  // B G R A
  const auto near = [](int a, int b) { return std::abs(a - b) <= 16; };
  return near(p[2], primary.red()) && near(p[1], primary.green()) && near(p[0], primary.blue());
}

TEST_F(TweetCardSheet, SettingsChangedWhileAListIsShownReachItsCardsWhenTheyAreBuiltAgain) {
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  // Two sensitive picture tweets, a long one, then short ones well past the screen.
  std::vector<LegacyTweetData> tweets;
  for (int i = 0; i < 40; ++i) {
    LegacyTweetData t;
    t.originalId = t.id = std::to_string(42000 + i);
    t.user = data::UserData{.id = "1", .name = "Ada", .screenName = "ada"};
    t.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now_ - std::chrono::minutes(5));
    t.text = t.visibleText = "Short tweet " + std::to_string(i);
    t.favoriteCount = 3;
    tweets.push_back(std::move(t));
  }
  for (int i : {0, 1}) {
    tweets[i].media = {data::ImageMediaData{"https://pbs.example/media/sensitive" + std::to_string(i), 2.0}};
    tweets[i].possiblySensitive = true;
  }
  tweets[2].text = "@bob";
  for (int i = 0; i < 40; ++i) tweets[2].text += " a sentence that keeps going";
  tweets[2].visibleText = tweets[2].text;
  tweets[2].entities.userMentions = {data::UserMentionData{.handle = "bob"}};
  auto& heights = appGlobals().frameWidgetHightMapCache;
  heights[tweets[39].id] = 1234;  // measured before, under other settings, and not on screen now

  TweetListOptions options;
  options.card.theme = &light.themeData();
  options.deferredBuild = true;
  auto* list = Gtk::manage(new TweetList(*container_, tweets, options));
  window_.set_size_request(480, 1500);
  window_.add(*list);
  window_.show_all();
  list->layoutNow();
  testing::runUntilIdle();
  const auto card = [&](int i) {
    return gtk::find<TweetCard>(*list, [&](TweetCard& c) { return c.shown().id == tweets[i].id; });
  };
  const auto media = [&](int i) {
    return gtk::find<Gtk::EventBox>(*card(i), [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
  };
  const auto actions = [&](TweetCard& c) {
    std::vector<std::string> out;
    gtk::find<Gtk::Button>(c, [&](Gtk::Button& b) {
      if (b.get_style_context()->has_class("tweet-action")) out.push_back(b.get_accessible()->get_name());
      return false;
    });
    return out;
  };
  const auto handleLine = [&](TweetCard& c) -> std::string {
    auto* found = gtk::find<Gtk::Label>(c, [](Gtk::Label& l) { return l.get_text().raw().rfind("@ada · ", 0) == 0; });
    return found ? found->get_text().raw() : "";
  };
  ASSERT_NE(card(0), nullptr);
  ASSERT_NE(card(1), nullptr);
  ASSERT_NE(card(2), nullptr);
  // The window's first size comes from the display server: on a busy machine it can still be on its way
  // when the loop runs idle, and the cards are then not laid out yet.
  ASSERT_TRUE(testing::runUntil([&] { return card(2)->get_allocated_height() > 1; }));
  TweetCard* longCard = card(2);
  auto* text = gtk::find<ulo::TwitterText>(*longCard, [](auto&) { return true; });
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->showsMore());
  EXPECT_NE(handleLine(*longCard).find("ago"), std::string::npos) << handleLine(*longCard);
  EXPECT_NE(actions(*longCard), (std::vector<std::string>{"Share", "Like"}));
  const int longHeight = longCard->get_allocated_height();
  EXPECT_EQ(heights[tweets[2].id], longHeight);

  // Both pictures start covered; the first is uncovered by a click.
  const ulo::Color primary = light.themeData().colorScheme.primary;
  auto drawn = sheet_.draw("tweet-list-settings-before-light.png");
  EXPECT_TRUE(coverShown(drawn, window_, *media(0), primary));
  EXPECT_TRUE(coverShown(drawn, window_, *media(1), primary));
  gtk::pointerClick(*media(0), 20, 20);
  drawn = sheet_.draw("tweet-list-settings-before-light.png");
  EXPECT_FALSE(coverShown(drawn, window_, *media(0), primary));

  // The line limit and the buttons are written to the store while the list is shown (their editors do
  // so): the cards on screen keep theirs until they are built again.
  ulo::Preferences plain(store_);
  (void)plain.setInt("list_max_line", 3);
  (void)plain.setStringList("listBottomActionButton", {"share", "favorite"});
  testing::runUntilIdle();
  ASSERT_EQ(card(2), longCard);
  text = gtk::find<ulo::TwitterText>(*longCard, [](auto&) { return true; });
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->showsMore());
  EXPECT_NE(actions(*longCard), (std::vector<std::string>{"Share", "Like"}));
  EXPECT_EQ(longCard->get_allocated_height(), longHeight);
  EXPECT_TRUE(heights.contains(tweets[39].id)) << "the height kept for a card off screen stays";

  // A setting the cards follow changes: the same cards are built again and now read the new line limit and
  // buttons as well.
  container_->read(generalPreferencesProvider.notifier()).setListCopyMode(false);
  testing::runUntilIdle();
  drawn = sheet_.draw("tweet-list-settings-after-light.png");
  ASSERT_EQ(card(2), longCard) << "the card on screen is updated, not replaced";
  text = gtk::find<ulo::TwitterText>(*longCard, [](auto&) { return true; });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->label().get_lines(), 3);
  EXPECT_TRUE(text->showsMore());
  EXPECT_EQ(actions(*longCard), (std::vector<std::string>{"Share", "Like"}));
  EXPECT_NE(handleLine(*longCard).find("ago"), std::string::npos) << handleLine(*longCard);
  // Heights: the card on screen is shorter now and what follows it moved up; the height cache keeps what
  // each card measured as it first showed, the card on screen's and the one off screen's alike.
  EXPECT_LT(longCard->get_allocated_height(), longHeight);
  EXPECT_EQ(heights[tweets[2].id], longHeight);
  EXPECT_EQ(heights[tweets[39].id], 1234);
  int y = 0, x = 0;
  ASSERT_TRUE(card(3)->translate_coordinates(*longCard, 0, 0, x, y));
  EXPECT_LT(y, longHeight) << "the next card follows the shorter one";
  // The uncovered picture stays uncovered through the rebuild; the other one stays covered.
  EXPECT_FALSE(coverShown(drawn, window_, *media(0), primary));
  EXPECT_TRUE(coverShown(drawn, window_, *media(1), primary));

  // Sensitive media shown, then hidden again: only the picture never uncovered here is covered again.
  container_->read(mediaPreferencesProvider.notifier()).setHidePossiblySensitive(false);
  testing::runUntilIdle();
  drawn = sheet_.draw("tweet-list-settings-after-light.png");
  EXPECT_FALSE(coverShown(drawn, window_, *media(1), primary));
  container_->read(mediaPreferencesProvider.notifier()).setHidePossiblySensitive(true);
  testing::runUntilIdle();
  drawn = sheet_.draw("tweet-list-settings-after-light.png");
  EXPECT_FALSE(coverShown(drawn, window_, *media(0), primary));
  EXPECT_TRUE(coverShown(drawn, window_, *media(1), primary));
}

TEST_F(TweetCardSheet, AutomaticTranslationRunsOncePerNewCard) {
  auto translator = std::make_shared<EchoTranslator>();
  useTranslator(translator);
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  const auto tweet = [&](const std::string& id, const std::string& lang, const std::string& text) {
    LegacyTweetData t;
    t.originalId = t.id = id;
    t.user = data::UserData{.id = "1", .name = "Ada", .screenName = "ada"};
    t.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now_ - std::chrono::minutes(5));
    t.text = t.visibleText = text;
    t.lang = lang;
    return t;
  };
  const LegacyTweetData french = tweet("51", "fr", "Bonjour tout le monde");
  const LegacyTweetData german = tweet("52", "de", "Guten Morgen zusammen");
  const LegacyTweetData english = tweet("53", "en", "Already in English");
  if (page_) window_.remove();
  page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  page_->get_style_context()->add_class("brindle-scaffold");
  page_->set_border_width(16);
  page_->set_size_request(480, -1);
  const auto addCard = [&](const LegacyTweetData& t) {
    TweetCardOptions options;
    options.theme = &light.themeData();
    options.isFromList = true;
    auto* card = Gtk::manage(new TweetCard(*container_, t, options));
    page_->pack_start(*card, Gtk::PACK_SHRINK);
    card->show_all();
    return card;
  };
  std::vector<TweetCard*> cards = {addCard(french), addCard(german), addCard(english)};
  window_.add(*page_);
  window_.show_all();
  testing::runUntilIdle();
  const auto translationOf = [](TweetCard& card) -> std::string {
    auto* view = gtk::find<ulo::TranslatedText>(card, [](auto&) { return true; });
    return view ? view->text().label().get_text().raw() : "";
  };
  EXPECT_TRUE(translator->asked.empty()) << "the setting is off";

  // Cards already shown are no new cards: turning the setting on, other settings changing, or this one
  // going off and on again ask for nothing.
  container_->read(generalPreferencesProvider.notifier()).setAutoTransateTweets(true);
  testing::runUntilIdle();
  container_->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(1);
  container_->read(generalPreferencesProvider.notifier()).setAutoTransateTweets(false);
  container_->read(generalPreferencesProvider.notifier()).setAutoTransateTweets(true);
  testing::runUntilIdle();
  EXPECT_TRUE(translator->asked.empty()) << "automatic translation runs once, as a card first shows";
  EXPECT_EQ(translationOf(*cards[0]), "");

  // A card built now translates its own tweet once; one in the target language sends nothing.
  TweetCard* later = addCard(tweet("54", "es", "Buenas noches"));
  TweetCard* again = addCard(french);
  TweetCard* inEnglish = addCard(english);
  testing::runUntilIdle();
  sheet_.draw("tweet-auto-translate-light.png");
  auto asked = translator->asked;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"Bonjour tout le monde", "Buenas noches"}));
  EXPECT_EQ(translationOf(*later), "[en] Buenas noches");
  EXPECT_EQ(translationOf(*again), "[en] Bonjour tout le monde");
  EXPECT_EQ(translationOf(*inEnglish), "");
  // The card shown before of the same tweet follows the live copy's translation.
  EXPECT_EQ(translationOf(*cards[0]), "[en] Bonjour tout le monde");
  container_->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(0);
  testing::runUntilIdle();
  EXPECT_EQ(translator->asked.size(), 2u);
}
}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

TEST_F(TweetCardSheet, APictureFliesIntoTheGalleryAndBackIntoItsCard) {
  OverlayHost* host = cardInHost(testing::builtInLightTheme(), fourPictures(), {}, 900, 640);
  auto* media = mediaOf(*host);
  ASSERT_NE(media, nullptr);
  std::vector<ulo::BrindleImage*> pictures;
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    pictures.clear();
    gtk::find<ulo::BrindleImage>(*media, [&](ulo::BrindleImage& i) {
      if (i.state() == ulo::BrindleImage::State::loaded) pictures.push_back(&i);
      return false;
    });
    return pictures.size() == 4;
  }));
  const auto flightIn = [&] { return gtk::find<ulo::HeroFlight>(*host, [](auto&) { return true; }); };
  const auto third = ulo::heroRectOf(*pictures[2], *host);
  ASSERT_TRUE(third);

  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  gtk::pointerClick(*media, static_cast<int>(media->get_allocated_width() * 0.25),
                    static_cast<int>(media->get_allocated_height() * 0.75));
  ASSERT_EQ(host->dialogCount(), 1u);
  ulo::HeroFlight* flight = nullptr;
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return (flight = flightIn()) != nullptr;
  })) << "the third picture flies into the gallery";
  EXPECT_EQ(flight->from().rect, *third);
  // The bottom-left picture of the grid has the card's rounding on that corner only.
  EXPECT_GT(flight->from().radius.bottomLeft, 0);
  EXPECT_EQ(flight->from().radius.topLeft + flight->from().radius.topRight + flight->from().radius.bottomRight, 0);
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(flight->to().rect, *ulo::heroRectOf(*gallery, *host)) << "it lands on the gallery's page";
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return flightIn() == nullptr;
  }));
  EXPECT_EQ(host->dialogCount(), 1u);

  // Closing flies the picture shown back into its place in the card, then closes the gallery.
  gallery->grab_focus();
  gtk::pressKey(*gallery, GDK_KEY_Escape);
  flight = flightIn();
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(flight->to().rect, *third);
  EXPECT_EQ(host->dialogCount(), 1u) << "the gallery fades out under the flight";
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return host->dialogCount() == 0;
  }));
  settings->property_gtk_enable_animations() = false;
}

// The gallery's bars slide in from beyond the window's top and bottom edges as it opens and out as it
// closes; the picture shown can be dragged up or down: a short drag springs back, a sideways one turns
// the page, one on a zoomed picture pans it, and one past the threshold closes the gallery.
TEST_F(TweetCardSheet, TheGallerysBarsSlideAndAVerticalDragClosesIt) {
  OverlayHost* host = cardInHost(testing::builtInLightTheme(), fourPictures(), {}, 900, 640);
  auto* media = mediaOf(*host);
  ASSERT_NE(media, nullptr);
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  gtk::pointerClick(*media, static_cast<int>(media->get_allocated_width() * 0.25),
                    static_cast<int>(media->get_allocated_height() * 0.75));
  ASSERT_EQ(host->dialogCount(), 1u);
  auto* page = gtk::find<MediaGalleryOverlay>(*host, [](auto&) { return true; });
  auto* gallery = gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; });
  ASSERT_NE(page, nullptr);
  ASSERT_NE(gallery, nullptr);
  // Where each bar stands against its place: above it (top bar) and below it (bottom bar) while sliding.
  const auto shifts = [&] {
    int topX = 0, topY = 0, bottomX = 0, bottomY = 0;
    (void)page->topBar().translate_coordinates(*page->topBar().get_parent(), 0, 0, topX, topY);
    (void)page->bottomBar().translate_coordinates(*page->bottomBar().get_parent(), 0, 0, bottomX, bottomY);
    return std::pair{topY, bottomY};
  };
  std::vector<std::pair<int, int>> seen;
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    seen.push_back(shifts());
    // Once the picture has flown in.
    return page->barsShown() == 1 && gtk::find<ulo::HeroFlight>(*host, [](auto&) { return true; }) == nullptr;
  }));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto s) { return s.first < 0 && s.second > 0; }))
      << "the bars slid in from beyond the edges";
  EXPECT_EQ(shifts(), (std::pair{0, 0}));
  const int height = gallery->get_allocated_height();
  const int width = gallery->get_allocated_width();

  // A short drag down springs back; the gallery stays.
  gtk::pointerDrag(*gallery, width / 2, height / 2, width / 2, height / 2 + height * 4 / 100);
  EXPECT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    return !page->dismissible().springing() && page->dismissible().offset() == 0;
  }));
  EXPECT_EQ(host->dialogCount(), 1u);
  // A sideways drag pans a picture wider than the window (covering it) as far as it goes; from there the
  // next turns the page. Neither moves the picture up or down.
  auto* picture = dynamic_cast<ulo::ZoomablePicture*>(gallery->currentPage());
  ASSERT_NE(picture, nullptr);
  // (Each from its own point: two presses at one point in quick succession are a double click.)
  const auto swipeLeft = [&](int y) {
    gtk::pointerDrag(*gallery, width - 10, y, width / 3, y + 20, std::chrono::milliseconds(20));
  };
  swipeLeft(height / 2);
  EXPECT_LT(picture->panX(), 0);
  EXPECT_FALSE(picture->canPan(-1, 0));
  EXPECT_EQ(gallery->index(), 2);
  swipeLeft(height / 2 + 40);
  EXPECT_TRUE(testing::runUntil([&] { return gallery->index() == 3; })) << "swiped to the fourth picture";
  EXPECT_EQ(page->dismissible().offset(), 0);
  EXPECT_EQ(host->dialogCount(), 1u);
  // On a picture zoomed in, a drag down pans it as far as it goes.
  picture = dynamic_cast<ulo::ZoomablePicture*>(gallery->currentPage());
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(testing::runUntil([&] { return picture->hasPicture() && !gtk::detail::inTransition(*picture); }));
  picture->zoomBy(4);
  ASSERT_TRUE(picture->canPan(0, 1));
  const double panned = picture->panY();
  gtk::pointerDrag(*gallery, width / 2, height / 2, width / 2, height / 2 + height / 4);
  testing::runUntilIdle();
  EXPECT_NE(picture->panY(), panned);
  EXPECT_EQ(page->dismissible().offset(), 0);
  EXPECT_EQ(host->dialogCount(), 1u);
  picture->cycleScale();  // back to the whole picture

  // Dragged down past the threshold, the gallery closes: the bars slide out while it fades.
  gtk::pointerDrag(*gallery, width / 2, height / 3, width / 2, height * 2 / 3);
  std::vector<double> leaving;
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(*host);
    if (gtk::find<MediaGalleryOverlay>(*host, [](auto&) { return true; }) != page) return true;
    leaving.push_back(page->barsShown());
    return false;
  })) << "dragged away";
  EXPECT_EQ(host->dialogCount(), 0u);
  EXPECT_TRUE(std::any_of(leaving.begin(), leaving.end(), [](double v) { return v > 0 && v < 1; }))
      << "the bars slid out as the gallery closed";
  settings->property_gtk_enable_animations() = false;
}

// The gallery bar's retweet is the card's: a click offers "Retweet" and "Quote Tweet" and retweets
// nothing by itself. Retweet and like are white while off; while on, their icons and counts take the
// theme's retweet and like colours and the counts turn bold, in the light and the dark theme.
TEST_F(TweetCardSheet, TheGallerysRetweetOffersItsMenuAndItsTogglesTakeTheThemesColours) {
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  LegacyTweetData tweet = fourPictures();
  tweet.retweeted = tweet.favorited = false;
  tweet.retweetCount = 12;
  tweet.favoriteCount = 34;
  const auto menuEntry = [](const std::string& title) {
    return gtk::findAnywhere<ulo::UloListTile>([&](ulo::UloListTile& tile) { return gtk::findLabel(tile, title) != nullptr; });
  };
  // The count of a bar button and how it is drawn: its colour and weight, and its icon's colour.
  struct Look {
    ulo::Color count, icon;
    int weight = 0;
  };
  const auto lookOf = [](Gtk::Button& button) {
    Look look;
    const auto colorOf = [](Gtk::Widget& w) {
      const Gdk::RGBA c = w.get_style_context()->get_color(w.get_state_flags());
      return ulo::Color::fromArgb(255, static_cast<int>(std::lround(c.get_red() * 255)),
                                  static_cast<int>(std::lround(c.get_green() * 255)), static_cast<int>(std::lround(c.get_blue() * 255)));
    };
    if (auto* label = gtk::find<Gtk::Label>(button, [](Gtk::Label& l) { return l.get_visible() && !l.get_text().empty(); })) {
      look.count = colorOf(*label);
      PangoFontDescription* font = nullptr;
      gtk_style_context_get(label->get_style_context()->gobj(), gtk_widget_get_state_flags(GTK_WIDGET(label->gobj())),
                            GTK_STYLE_PROPERTY_FONT, &font, nullptr);
      look.weight = static_cast<int>(pango_font_description_get_weight(font));
      pango_font_description_free(font);
    }
    if (auto* image = gtk::find<Gtk::Image>(button, [](auto&) { return true; })) look.icon = colorOf(*image);
    return look;
  };
  for (const BrindleTheme* theme : {&testing::builtInLightTheme(), &testing::builtInDarkTheme()}) {
    const bool dark = theme == &testing::builtInDarkTheme();
    SCOPED_TRACE(dark ? "dark" : "light");
    if (page_) window_.remove();
    page_.reset();  // the last theme's card goes with its container
    auto service = std::make_shared<HeldTweetService>();  // the toggles stay on while the requests wait
    useTranslator(std::make_shared<NoTranslator>(), service);  // each theme from the tweet as it came
    OverlayHost* host = cardInHost(*theme, tweet, {}, 900, 640);
    auto* media = mediaOf(*host);
    ASSERT_NE(media, nullptr);
    gtk::pointerClick(*media, media->get_allocated_width() / 4, media->get_allocated_height() / 4);
    ASSERT_TRUE(testing::runUntil([&] {
      return gtk::find<ulo::BrindlePhotoGallery>(*host, [](auto&) { return true; }) != nullptr &&
             gtk::find<ulo::HeroFlight>(*host, [](auto&) { return true; }) == nullptr;
    }));
    // The bar's buttons, over the gallery: not the card's, which the gallery covers.
    const auto barButton = [&](const std::string& name) {
      return gtk::find<Gtk::Button>(*host, [&](Gtk::Button& b) {
        if (b.get_accessible()->get_name() != name || !b.get_mapped()) return false;
        for (Gtk::Widget* up = &b; up != nullptr; up = up->get_parent()) {
          if (dynamic_cast<TweetCard*>(up) != nullptr) return false;
        }
        return true;
      });
    };
    const ulo::Color white{0xFFFFFFFF};
    const BrindleThemeColors& colors = theme->colors();
    for (const char* off : {"Retweet", "Like"}) {
      Gtk::Button* button = barButton(off);
      ASSERT_NE(button, nullptr) << off;
      const Look look = lookOf(*button);
      EXPECT_EQ(look.count, white) << off;
      EXPECT_EQ(look.icon, white) << off;
      EXPECT_EQ(look.weight, PANGO_WEIGHT_NORMAL) << off;
    }

    gtk::pointerClick(*barButton("Retweet"));
    testing::runUntilIdle();
    EXPECT_FALSE(container_->read(tweetProvider(tweet.originalId))->retweeted) << "a click only offers the menu";
    ASSERT_NE(menuEntry("Quote Tweet"), nullptr) << "the retweet menu is open";
    ASSERT_NE(menuEntry("Retweet"), nullptr);
    sheet_.draw(std::string("tweet-gallery-retweet-menu-") + (dark ? "dark.png" : "light.png"));
    gtk::pointerClick(*menuEntry("Retweet"));
    testing::runUntilIdle();
    EXPECT_TRUE(container_->read(tweetProvider(tweet.originalId))->retweeted);
    ASSERT_NE(barButton("Like"), nullptr);
    gtk::pointerClick(*barButton("Like"));
    testing::runUntilIdle();
    struct On {
      const char* name;
      ulo::Color accent;
    };
    for (const On& on : {On{"Undo Retweet", colors.retweet}, On{"Unlike", colors.favorite}}) {
      Gtk::Button* button = barButton(on.name);
      ASSERT_NE(button, nullptr) << on.name;
      const Look look = lookOf(*button);
      EXPECT_EQ(look.count, on.accent) << on.name;
      EXPECT_EQ(look.icon, on.accent) << on.name;
      EXPECT_EQ(look.weight, PANGO_WEIGHT_BOLD) << on.name;
    }
    sheet_.draw(std::string("tweet-gallery-toggles-on-") + (dark ? "dark.png" : "light.png"));
    service->answerAll();
    testing::runUntilIdle();
    host->topDialog()->close();
    testing::runUntilIdle();
  }
}

// A tweet of Ada's, five minutes old, with `likes` likes.
LegacyTweetData adasTweet(const std::string& id, std::chrono::system_clock::time_point now, std::int64_t likes) {
  LegacyTweetData tweet;
  tweet.originalId = tweet.id = id;
  tweet.text = tweet.visibleText = "hello";
  tweet.user = data::UserData{.id = "1", .name = "Ada", .screenName = "ada"};
  tweet.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(now - std::chrono::minutes(5));
  tweet.favoriteCount = likes;
  return tweet;
}

// Liking from the keyboard, through the card's own button: Space turns it on with one more like while
// the request is under way; the button is the same widget, still holding the focus (the card changed
// it in place instead of building itself anew), and Space again takes the like back.
TEST_F(TweetCardSheet, SoundnessSpaceOnLikeUpdatesTheCardInPlaceAndKeepsTheFocus) {
  auto service = std::make_shared<HeldTweetService>();
  useTranslator(std::make_shared<NoTranslator>(), service);
  const BrindleTheme& light = testing::builtInLightTheme();
  const LegacyTweetData tweet = adasTweet("4711", now_, 41);
  Gtk::Window window;
  ASSERT_TRUE(sheet_.apply(light));
  TweetCardOptions options;
  options.theme = &light.themeData();
  auto* card = Gtk::manage(new TweetCard(*container_, tweet, options));
  window.add(*card);
  window.set_default_size(480, -1);
  window.show_all();
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  Gtk::Widget* const body = card->get_child();

  auto* like = gtk::find<Gtk::Button>(*card, [](Gtk::Button& b) { return b.get_accessible()->get_name() == "Like"; });
  ASSERT_NE(like, nullptr);
  EXPECT_NE(buttonCounting(*like, "41"), nullptr);
  like->grab_focus();
  ASSERT_TRUE(like->is_focus());
  const auto liked = [&] { return card->shown().favorited; };

  gtk::pressKey(window, GDK_KEY_space);
  ASSERT_TRUE(testing::runUntil(liked)) << "Space activates the like button";
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  EXPECT_EQ(service->asked, std::vector<std::string>{"favorite 4711"});
  EXPECT_EQ(card->get_child(), body) << "the body was kept";
  EXPECT_EQ(like->get_accessible()->get_name(), "Unlike");
  EXPECT_NE(buttonCounting(*like, "42"), nullptr);
  EXPECT_TRUE(like->get_style_context()->has_class("favorite")) << "drawn in the theme's like colour";
  EXPECT_TRUE(like->is_focus()) << "the focus stays on the button pressed";
  gtk::screenshot(window, "soundness-card-liked-by-keyboard");

  service->answerAll();
  testing::runUntilIdle();
  EXPECT_TRUE(card->shown().favorited) << "the service agreed: the like stays";
  gtk::pressKey(window, GDK_KEY_space);
  ASSERT_TRUE(testing::runUntil([&] { return !liked(); }));
  testing::runUntilIdle();
  EXPECT_EQ(like->get_accessible()->get_name(), "Like");
  EXPECT_NE(buttonCounting(*like, "41"), nullptr);
  EXPECT_FALSE(like->get_style_context()->has_class("favorite"));
  EXPECT_TRUE(like->is_focus());
  EXPECT_EQ(card->get_child(), body);
  service->answerAll();
  testing::runUntilIdle();
  window.remove();
}

// A button draws its count itself, with no widget for it (every widget shown is restyled on a change of
// theme): the first like shows the count at once and widens the button to hold it, taking the like back
// leaves the glyph alone in the button's first width; a screen reader hears the count as the button's
// description, and no description while there is none (what it does is its name).
TEST_F(TweetCardSheet, ACountComesAndGoesInPlaceAndTheButtonMeasuresAnew) {
  auto service = std::make_shared<HeldTweetService>();
  useTranslator(std::make_shared<NoTranslator>(), service);
  const BrindleTheme& light = testing::builtInLightTheme();
  Gtk::Window window;
  ASSERT_TRUE(sheet_.apply(light));
  TweetCardOptions options;
  options.theme = &light.themeData();
  auto* card = Gtk::manage(new TweetCard(*container_, adasTweet("4712", now_, 0), options));
  window.add(*card);
  window.set_default_size(480, -1);
  window.show_all();
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  const auto width = [](Gtk::Widget& w) {
    int minimum = 0, natural = 0;
    w.get_preferred_width(minimum, natural);
    return natural;
  };

  auto* like = dynamic_cast<GlyphButton*>(
      gtk::find<Gtk::Button>(*card, [](Gtk::Button& b) { return b.get_accessible()->get_name() == "Like"; }));
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(like->get_child(), nullptr) << "no widget for a count";
  EXPECT_FALSE(like->hasCount()) << "no likes: the glyph alone";
  EXPECT_EQ(like->get_accessible()->get_description(), "") << "no count to describe, no tooltip";
  const int alone = width(*like);
  gtk::pointerClick(*like);
  ASSERT_TRUE(testing::runUntil([&] { return card->shown().favorited; }));
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  EXPECT_EQ(like->count(), "1") << "the first like brings the count";
  EXPECT_EQ(like->get_child(), nullptr);
  EXPECT_GT(width(*like), alone) << "measured anew with its count";
  EXPECT_GT(like->countBox().get_width(), 0) << "placed at once, not only after the next build";
  EXPECT_EQ(like->get_accessible()->get_description(), "1");
  EXPECT_EQ(like->get_accessible()->get_name(), "Unlike");

  gtk::pointerClick(*like);
  ASSERT_TRUE(testing::runUntil([&] { return !card->shown().favorited; }));
  testing::runUntilIdle();
  EXPECT_FALSE(like->hasCount()) << "taking the like back leaves the glyph alone again";
  EXPECT_EQ(width(*like), alone);
  EXPECT_EQ(like->get_accessible()->get_description(), "");
  service->answerAll();
  testing::runUntilIdle();
  window.remove();
}

// Another translation engine chosen while cards are shown (as the translation settings do) must not
// replace the tweets' live copies: a like under way keeps its state, and a card liked afterwards acts on
// the same live copy that every card of the tweet shows.
TEST_F(TweetCardSheet, SoundnessAnotherTranslationEngineKeepsTheLiveCopiesOfCardsShown) {
  auto service = std::make_shared<HeldTweetService>();
  useTranslator(nullptr, service);  // the engine of the settings
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  TweetCardOptions options;
  options.theme = &light.themeData();
  const LegacyTweetData first = adasTweet("5001", now_, 10), second = adasTweet("5002", now_, 20);
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  auto& firstCard = *Gtk::manage(new TweetCard(*container_, first, options));
  auto& secondCard = *Gtk::manage(new TweetCard(*container_, second, options));
  auto& secondAgain = *Gtk::manage(new TweetCard(*container_, second, options));
  for (TweetCard* card : {&firstCard, &secondCard, &secondAgain}) box->pack_start(*card, Gtk::PACK_SHRINK);
  window_.add(*box);
  window_.show_all();
  testing::runUntilIdle();
  const auto likeOf = [](TweetCard& card) {
    return gtk::find<Gtk::Button>(card, [](Gtk::Button& b) {
      return b.get_accessible()->get_name() == "Like" || b.get_accessible()->get_name() == "Unlike";
    });
  };

  gtk::pointerClick(*likeOf(firstCard));  // under way while the engine changes
  ASSERT_TRUE(firstCard.shown().favorited);
  container_->read(api::translateServiceProvider.notifier()).setTranslateType("deepl");
  testing::runUntilIdle();
  EXPECT_TRUE(firstCard.shown().favorited) << "the like under way is still shown";
  EXPECT_EQ(firstCard.shown().favoriteCount, 11);

  gtk::pointerClick(*likeOf(secondCard));
  testing::runUntilIdle();
  EXPECT_EQ(service->asked, (std::vector<std::string>{"favorite 5001", "favorite 5002"}));
  for (TweetCard* card : {&secondCard, &secondAgain}) {
    EXPECT_TRUE(card->shown().favorited);
    EXPECT_EQ(likeOf(*card)->get_accessible()->get_name(), "Unlike");
    EXPECT_NE(buttonCounting(*likeOf(*card), "21"), nullptr);
  }
  service->answerAll();
  testing::runUntilIdle();
  EXPECT_TRUE(container_->read(tweetProvider("5001"))->favorited);
  EXPECT_TRUE(container_->read(tweetProvider("5002"))->favorited);
  EXPECT_EQ(container_->read(tweetProvider("5002"))->favoriteCount, 21);
}

// The translate button is offered by the language a translation would be in: the one chosen in the
// settings, else the interface's; a change of that choice reaches the cards shown.
TEST_F(TweetCardSheet, TranslateIsOfferedByTheChosenTranslationLanguage) {
  testing::InterfaceLanguage english("en");
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  TweetCardOptions options;
  options.theme = &light.themeData();
  options.listBottomActionButton = std::vector<std::string>{"favorite", "translate"};
  LegacyTweetData inEnglish = adasTweet("6001", now_, 1), inJapanese = adasTweet("6002", now_, 2);
  inEnglish.lang = "en";
  inJapanese.text = inJapanese.visibleText = "こんにちは";
  inJapanese.lang = "ja";
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  auto& englishCard = *Gtk::manage(new TweetCard(*container_, inEnglish, options));
  auto& japaneseCard = *Gtk::manage(new TweetCard(*container_, inJapanese, options));
  box->pack_start(englishCard, Gtk::PACK_SHRINK);
  box->pack_start(japaneseCard, Gtk::PACK_SHRINK);
  window_.add(*box);
  window_.show_all();
  const auto offers = [](TweetCard& card) {
    return gtk::find<Gtk::Button>(card, [](Gtk::Button& b) { return b.get_accessible()->get_name() == "Translate"; }) !=
           nullptr;
  };
  struct Case {
    const char* chosen;
    bool english, japanese;
  };
  for (const Case& c : {Case{"ja", true, false}, Case{"", false, true}, Case{"de", true, true}}) {
    container_->read(translatePreferencesProvider.notifier()).setTranslateLanguage(c.chosen);
    testing::runUntilIdle();
    EXPECT_EQ(offers(englishCard), c.english) << "chosen: " << c.chosen;
    EXPECT_EQ(offers(japaneseCard), c.japanese) << "chosen: " << c.chosen;
  }
}

// The author's row at each display text size step: the picture's radius is 20 and the step (18 and the
// step in a quoted tweet), the retweeter's sign stands in a column as wide as the card's picture, the
// name follows the picture after the outer spacing, in the running text's face, and the handle comes half
// the inner spacing below it, at half strength.
TEST_F(TweetCardSheet, TheAuthorsRowGrowsWithTheTextSizeStepAndKeepsItsGaps) {
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(light.themeData());
  LegacyTweetData tweet = adasTweet("7001", now_, 3);
  tweet.retweeter = data::UserData{.id = "8", .name = "Bo", .screenName = "bo"};
  tweet.user = data::UserData{.id = "1", .name = "Ada", .screenName = "ada", .isVerified = true};
  LegacyTweetData quote = adasTweet("7002", now_, 0);
  quote.user = data::UserData{.id = "5", .name = "Quinn", .screenName = "quinn"};
  tweet.quote = quote;
  TweetCardOptions options;
  options.theme = &light.themeData();
  options.signedInUserId = "42";
  auto& card = *Gtk::manage(new TweetCard(*container_, tweet, options));
  card.set_size_request(480, -1);
  window_.add(card);
  window_.show_all();
  const auto left = [&card](Gtk::Widget& w) {
    int x = 0, y = 0;
    EXPECT_TRUE(w.translate_coordinates(card, 0, 0, x, y));
    return std::pair{x, y};
  };
  for (const std::int64_t step : {-2, 0, 2}) {
    SCOPED_TRACE("text size step " + std::to_string(step));
    const int delta = useTextSizeStep(step);
    std::vector<Gtk::Widget*> avatars;
    gtk::find<Gtk::Widget>(card, [&](Gtk::Widget& w) {
      if (w.get_name() == "tweet-avatar") avatars.push_back(&w);
      return false;
    });
    ASSERT_EQ(avatars.size(), 2u) << "the author's and the quoted author's";
    EXPECT_EQ(avatars[0]->get_allocated_width(), 2 * (20 + delta));
    EXPECT_EQ(avatars[0]->get_allocated_height(), 2 * (20 + delta));
    EXPECT_EQ(avatars[1]->get_allocated_width(), 2 * (18 + delta));
    struct Author {
      Gtk::Widget* avatar;
      std::string name, handle;
      double outer, inner;
    };
    for (const Author& a : {Author{avatars[0], "Ada", "@ada", spacing.base, spacing.small},
                            Author{avatars[1], "Quinn", "@quinn", spacing.small, spacing.small / 2}}) {
      SCOPED_TRACE(a.name);
      Gtk::Label* name = gtk::findLabel(card, a.name);
      Gtk::Label* handle = gtk::find<Gtk::Label>(card, [&](Gtk::Label& l) { return l.get_text().raw().rfind(a.handle + " ", 0) == 0; });
      ASSERT_NE(name, nullptr);
      ASSERT_NE(handle, nullptr);
      EXPECT_EQ(left(*name).first - left(*a.avatar).first, a.avatar->get_allocated_width() + static_cast<int>(a.outer));
      EXPECT_EQ(left(*handle).second - (left(*name).second + name->get_allocated_height()), static_cast<int>(a.inner / 2));
      EXPECT_NEAR(handle->get_opacity(), 0.5, 1.0 / 255) << "kept in eight bits";
    }
    EXPECT_TRUE(gtk::findLabel(card, "Ada")->get_style_context()->has_class("body-medium"));
    Gtk::Image* seal = gtk::find<Gtk::Image>(card, [](Gtk::Image& w) {
      return w.get_style_context()->has_class("tweet-verified");
    });
    ASSERT_NE(seal, nullptr);
    EXPECT_EQ(seal->get_pixel_size(), 16) << "16 and the card's own size step (none), whatever the text size";
    Gtk::Label* retweeter = gtk::findLabel(card, "Bo Retweeted");
    ASSERT_NE(retweeter, nullptr);
    EXPECT_EQ(left(*retweeter).first - left(*avatars[0]).first, 2 * (20 + delta) + static_cast<int>(spacing.base))
        << "the retweet sign's column is as wide as the picture";
  }
  container_->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(0);
}

// The card's signs and buttons at each text size step: the pin as large as the running text and the retweet
// sign as the small text, each the base spacing before its words; the "more" glyph at the icon theme's size;
// the action glyphs 15 with the step (retweet and share 14), each count in the large label style at four
// less than 15 and the step, followed by the base spacing; every button padded by the base spacing above
// and below and drawn at full strength, done or not.
TEST_F(TweetCardSheet, TheSignsAndButtonsTakeTheirSizesGapsAndStrengthAtEachTextSizeStep) {
  using A = TweetCardActionElement;
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  const ulo::ThemeData& theme = light.themeData();
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme).base);
  LegacyTweetData tweet = adasTweet("7201", now_, 1234);
  tweet.retweeter = data::UserData{.id = "8", .name = "Bo", .screenName = "bo"};
  tweet.replyCount = 3;
  tweet.retweetCount = 7;
  tweet.retweeted = true;
  tweet.bookMarkCount = 2;
  TweetCardConfig config = kDefaultTweetCardConfig();
  config.elements.insert(config.elements.begin(), TweetCardElement::pinned);
  config.actions = {A::showReplies, A::reply, A::retweet, A::favorite, A::bookmark, A::share};
  TweetCardOptions options;
  options.theme = &theme;
  options.signedInUserId = "42";
  options.config = &config;
  auto& card = *Gtk::manage(new TweetCard(*container_, tweet, options));
  card.set_size_request(560, -1);
  window_.add(card);
  window_.show_all();
  // The large label style's face, as the sheet sets it.
  Gtk::Label labelLarge("0");
  labelLarge.get_style_context()->add_class("label-large");
  const Pango::FontDescription labelFace = labelLarge.get_style_context()->get_font();
  const auto image = [&card](std::string_view icon) {
    return gtk::find<Gtk::Image>(card, [icon](Gtk::Image& i) { return i.get_icon_name() == Glib::ustring(std::string(icon)); });
  };
  // The action buttons in the row's order.
  const auto actionButtons = [&card] {
    std::vector<GlyphButton*> out;
    gtk::find<GlyphButton>(card, [&](GlyphButton& b) {
      if (b.get_style_context()->has_class("tweet-action")) out.push_back(&b);
      return false;
    });
    return out;
  };
  const auto x = [&card](Gtk::Widget& w) {
    int left = 0, top = 0;
    EXPECT_TRUE(w.translate_coordinates(card, 0, 0, left, top));
    return left;
  };
  const auto inkOf = [](Gtk::Widget& w) {
    const Gdk::RGBA c = w.get_style_context()->get_color(w.get_style_context()->get_state());
    return ulo::Color::fromArgb(static_cast<int>(std::lround(c.get_alpha() * 255)),
                                static_cast<int>(std::lround(c.get_red() * 255)),
                                static_cast<int>(std::lround(c.get_green() * 255)),
                                static_cast<int>(std::lround(c.get_blue() * 255)));
  };
  const auto paddedByBase = [base](Gtk::Widget& w) {
    const Gtk::Border padding = w.get_style_context()->get_padding(w.get_style_context()->get_state());
    EXPECT_EQ(padding.get_top(), base);
    EXPECT_EQ(padding.get_bottom(), base);
  };
  struct Action {
    std::string name;
    int glyph;  // before the step
    bool counted;
  };
  // In the configuration's order.
  const std::vector<Action> actions = {{"replies", 15, true}, {"reply", 15, true},    {"retweet", 14, true},
                                       {"like", 15, true},    {"bookmark", 15, true}, {"share", 14, false}};
  for (const std::int64_t step : {-2, 0, 2}) {
    SCOPED_TRACE("text size step " + std::to_string(step));
    const int delta = useTextSizeStep(step);

    Gtk::Image* pin = image("view-pin-symbolic");
    Gtk::Image* retweet = image(ulo::iconName(ulo::UloIcon::retweet));
    Gtk::Label* pinned = gtk::findLabel(card, "pinned");
    Gtk::Label* retweeter = gtk::findLabel(card, "Bo Retweeted");
    ASSERT_TRUE(pin != nullptr && retweet != nullptr && pinned != nullptr && retweeter != nullptr);
    EXPECT_EQ(pin->get_pixel_size(), static_cast<int>(*theme.textTheme.bodyMedium.fontSize));
    EXPECT_EQ(pin->get_opacity(), 1) << "the pin is not dimmed as its text is";
    EXPECT_EQ(retweet->get_pixel_size(), static_cast<int>(*theme.textTheme.bodySmall.fontSize));
    EXPECT_EQ(x(*pinned) - (x(*pin) + pin->get_allocated_width()), base);
    EXPECT_EQ(x(*retweeter) - (x(*retweet) + retweet->get_allocated_width()), base);

    GlyphButton* more = gtk::find<GlyphButton>(card, [](GlyphButton& b) { return b.iconShown() == ulo::iconName(ulo::UloIcon::moreVertical); });
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->iconBox().get_width(), static_cast<int>(theme.iconTheme.size));
    EXPECT_EQ(more->get_opacity(), 1);
    EXPECT_EQ(inkOf(*more), theme.iconTheme.color) << "the glyph takes the icons' colour, not the button's";
    paddedByBase(*more);

    const std::vector<GlyphButton*> buttons = actionButtons();
    ASSERT_EQ(buttons.size(), actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const Action& a = actions[i];
      SCOPED_TRACE(a.name);
      GlyphButton* b = buttons[i];
      EXPECT_EQ(b->iconBox().get_width(), a.glyph + delta);
      EXPECT_EQ(b->get_opacity(), 1) << "no button is dimmed";
      // The glyph is drawn in the button's colour: the icons' colour, the retweeted one's own when done.
      EXPECT_EQ(inkOf(*b), a.name == "retweet" ? light.colors().retweet : theme.iconTheme.color);
      paddedByBase(*b);
      ASSERT_EQ(b->hasCount(), a.counted);
      if (!a.counted) continue;
      const Pango::FontDescription font = b->countFont();
      EXPECT_TRUE(font.get_size_is_absolute());
      EXPECT_EQ(font.get_size(), (11 + delta) * PANGO_SCALE);
      EXPECT_EQ(font.get_family(), labelFace.get_family());
      // The glyph and the count stand centred with the base spacing after the count.
      const Gdk::Rectangle glyph = b->iconBox(), count = b->countBox();
      const int before = glyph.get_x(), after = b->get_allocated_width() - (count.get_x() + count.get_width());
      EXPECT_NEAR(after - before, base, 1);
    }
  }
  sheet_.draw("tweet-card-signs-and-buttons-light.png");
  container_->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(0);
}

// A sensitive picture's cover, clicked, fades out over the theme's short time instead of vanishing.
TEST_F(TweetCardSheet, ASensitiveCoverFadesOutWhenClicked) {
  struct Animations {  // on for this test alone, however it ends
    Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
    ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  } animations;
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  LegacyTweetData tweet = adasTweet("7301", now_, 0);
  tweet.media = {data::ImageMediaData{"https://pbs.example/media/sensitive-fade", 2.0}};
  tweet.possiblySensitive = true;
  TweetCardOptions options;
  options.theme = &light.themeData();
  auto& card = *Gtk::manage(new TweetCard(*container_, tweet, options));
  card.set_size_request(480, -1);
  window_.add(card);
  window_.show_all();
  testing::runUntilIdle();
  auto* media = gtk::find<Gtk::EventBox>(card, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
  ASSERT_NE(media, nullptr);
  auto* picture = gtk::find<ulo::BrindleImage>(*media, [](ulo::BrindleImage&) { return true; });
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(testing::runUntil([&] { return static_cast<bool>(picture->picture()); })) << "the picture under the cover came";
  const ulo::Color primary = light.themeData().colorScheme.primary;
  ASSERT_TRUE(coverShown(sheet_.draw("tweet-card-cover-light.png"), window_, *media, primary));
  // How far the point the cover is checked at is from the primary colour, frame after frame.
  const auto distance = [&] {
    gtk::waitForPaint(window_);
    auto drawn = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, media->get_allocated_width(), media->get_allocated_height());
    gtk_widget_draw(GTK_WIDGET(media->gobj()), Cairo::Context::create(drawn)->cobj());
    drawn->flush();
    const int px = media->get_allocated_width() / 4, py = media->get_allocated_height() / 2;
    const unsigned char* p = drawn->get_data() + py * drawn->get_stride() + px * 4;  // B G R A
    return std::abs(p[2] - primary.red()) + std::abs(p[1] - primary.green()) + std::abs(p[0] - primary.blue());
  };
  const int covered = distance();
  gtk::pointerClick(*media, 20, 20);
  std::vector<int> seen;
  ASSERT_TRUE(testing::runUntil([&] {
    seen.push_back(distance());
    const std::size_t n = seen.size();
    return n > 2 && seen[n - 1] == seen[n - 2] && seen[n - 2] == seen[n - 3] && seen.back() > covered + 30;
  })) << "the cover is gone in the end";
  const int uncovered = seen.back();
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int d) { return d > covered + 10 && d < uncovered - 10; }))
      << "a frame between covered and uncovered";
}

// A French tweet keeps its translation part whether it is translated or not: the box under the translation, or
// the empty box alone, is the inner spacing before media, the outer one when nothing follows and nothing before
// the actions alone; the parts around it add nothing to it.
TEST_F(TweetCardSheet, TheTranslationPartLeavesTheGapOfWhatFollowsWithAndWithoutATranslation) {
  using E = TweetCardElement;
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(light.themeData());
  const int outer = static_cast<int>(spacing.base), inner = static_cast<int>(spacing.small);
  struct Case {
    std::string name;
    std::vector<E> after;
    int gap;
  };
  const std::vector<Case> cases = {
      {"nothing follows", {}, outer},
      {"media follow", {E::media, E::actionsRow}, inner},
      {"only the actions follow", {E::actionsRow}, 0},
  };
  int id = 7100;
  for (const Case& c : cases) {
    for (const bool translated : {false, true}) {
      SCOPED_TRACE(c.name + (translated ? ", translated" : ", not translated"));
      LegacyTweetData tweet = adasTweet(std::to_string(++id), now_, 0);
      const bool media = std::ranges::find(c.after, E::media) != c.after.end();
      if (media) tweet.media = {data::ImageMediaData{"https://pbs.example/media/translated", 2.0}};
      if (translated) tweet.translation = data::Translation{.original = "Bonjour tout le monde", .text = "Hello everyone"};
      TweetCardConfig config;
      config.elements = {E::avatar, E::name, E::handle, E::text, E::translation};
      config.elements.insert(config.elements.end(), c.after.begin(), c.after.end());
      config.actions = {TweetCardActionElement::favorite};
      TweetCard& card = frenchCardAlone(tweet, config, light);

      Gtk::Widget* part = translationPartOf(card);
      ASSERT_NE(part, nullptr) << "the part is there, translated or not";
      Gtk::Widget& body = *part->get_parent();
      const auto top = [&body](Gtk::Widget& w) {
        int x = 0, y = 0;
        EXPECT_TRUE(w.translate_coordinates(body, 0, 0, x, y));
        return std::pair{x, y};
      };
      // As the body lays it out: GTK allocates even an empty box a pixel.
      int least = 0, height = 0;
      part->get_preferred_height_for_width(body.get_allocated_width(), least, height);
      const int partTop = top(*part).second, partBottom = partTop + height;
      auto* text = gtk::find<ulo::TranslatedText>(card, [](auto&) { return true; });
      if (translated) {
        ASSERT_NE(text, nullptr);
        const auto [x, y] = top(*text);
        EXPECT_EQ(x, outer);
        EXPECT_EQ(body.get_allocated_width() - x - text->get_allocated_width(), outer);
        EXPECT_EQ(y - partTop, inner);
        EXPECT_EQ(partBottom - (y + text->get_allocated_height()), c.gap);
      } else {
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(height, c.gap);
        EXPECT_EQ(part->get_allocated_width(), body.get_allocated_width()) << "full width";
      }
      // The tweet's own text ends where the part begins; what follows begins where it ends.
      auto* original = gtk::find<ulo::TwitterText>(body, [&body](ulo::TwitterText& w) { return w.get_parent() == &body; });
      ASSERT_NE(original, nullptr);
      EXPECT_EQ(top(*original).second + original->get_allocated_height(), partTop);
      if (c.after.empty()) {
        EXPECT_EQ(body.get_allocated_height(), partBottom);
      }
      auto* slot = gtk::find<Gtk::EventBox>(body, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
      ASSERT_EQ(slot != nullptr, media);
      if (slot != nullptr) {
        EXPECT_EQ(top(*slot).second, partBottom);
      }
    }
  }
}

// With the desktop's animations on, a translation coming in fades in from nothing while its part grows from the
// gap alone, and stands whole once the theme's short duration is over.
TEST_F(TweetCardSheet, ATranslationComingInFadesInWhileItsPartGrows) {
  using E = TweetCardElement;
  auto settings = Gtk::Settings::get_default();
  const bool animations = settings->property_gtk_enable_animations();
  settings->property_gtk_enable_animations() = true;
  useTranslator(std::make_shared<EchoTranslator>());
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(light.themeData());
  TweetCardConfig config;
  config.elements = {E::avatar, E::name, E::handle, E::text, E::translation};
  TweetCard& card = frenchCardAlone(adasTweet("7200", now_, 0), config, light);
  const auto part = [&card] { return translationPartOf(card); };
  ASSERT_NE(part(), nullptr);
  EXPECT_EQ(part()->get_allocated_height(), static_cast<int>(spacing.base));

  defaultTweetDelegates(card.shown()).onTranslate(*container_, false);
  ulo::TranslatedText* text = nullptr;
  ASSERT_TRUE(testing::runUntil([&] { return (text = gtk::find<ulo::TranslatedText>(card, [](auto&) { return true; })); }));
  gtk::waitForPaint(window_);
  EXPECT_LT(text->get_opacity(), 1.0) << "fading in";
  EXPECT_LT(part()->get_allocated_height(), text->get_allocated_height() + static_cast<int>(spacing.small + spacing.base))
      << "growing";
  ASSERT_TRUE(testing::runUntil([&] {
    return text->get_opacity() == 1.0 &&
           part()->get_allocated_height() == text->get_allocated_height() + static_cast<int>(spacing.small + spacing.base);
  })) << "whole after the short duration";
  settings->property_gtk_enable_animations() = animations;
}

// A quoted tweet hands itself to its own live copy as the card first shows, and the card shows that copy:
// the quote translated elsewhere shows its translation in the card.
TEST_F(TweetCardSheet, TheQuoteShowsItsOwnLiveCopyFromTheFirstFrame) {
  useTranslator(std::make_shared<EchoTranslator>());
  const BrindleTheme& light = testing::builtInLightTheme();
  ASSERT_TRUE(sheet_.apply(light));
  LegacyTweetData quote = adasTweet("7301", now_, 0);
  quote.text = quote.visibleText = "Bonjour tout le monde";
  quote.lang = "fr";
  LegacyTweetData tweet = adasTweet("7300", now_, 0);
  tweet.lang = "en";
  tweet.quote = quote;
  TweetCardOptions options;
  options.theme = &light.themeData();
  TweetCard& card = cardAlone(tweet, options);
  const std::optional<LegacyTweetData>& live = container_->read(tweetProvider(quote.originalId));
  ASSERT_TRUE(live.has_value()) << "the quote's live copy is initialised";
  EXPECT_EQ(live->text, quote.text);
  EXPECT_EQ(gtk::find<ulo::TranslatedText>(card, [](auto&) { return true; }), nullptr);

  container_->read(tweetProvider(quote.originalId).notifier()).translate("en");
  EXPECT_TRUE(testing::runUntil([&] { return gtk::find<ulo::TranslatedText>(card, [](auto&) { return true; }) != nullptr; }))
      << "the quote's translation shows in the card";
  EXPECT_FALSE(container_->read(tweetProvider(tweet.originalId))->translation.has_value()) << "the card's own is not asked";
  sheet_.draw("tweet-quote-live-copy-light.png");
}

// The retweet of the captured sheet, and card options that note what each click opened: "tweet",
// "author" or "retweeter".
struct RecordedOpens {
  std::vector<std::string> opened;
  TweetCardOptions options;
  RecordedOpens() {
    options.createDelegates = [this](const LegacyTweetData& t) {
      TweetDelegates d = defaultTweetDelegates(t);
      d.onShowTweet = [this](ViewRef) { opened.push_back("tweet"); };
      d.onShowUser = [this](ViewRef) { opened.push_back("author"); };
      d.onShowRetweeter = [this](ViewRef) { opened.push_back("retweeter"); };
      return d;
    };
  }
  RecordedOpens(const RecordedOpens&) = delete;
  RecordedOpens& operator=(const RecordedOpens&) = delete;
  // Kept while the card is clicked: a change of the default direction lays every window out anew.
  ~RecordedOpens() { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }

  struct Tap {
    std::string where;
    int x, y;  // in the card
    std::string expected;
  };
  // Each tap a click through the X server, which opens what it expects and nothing else.
  void clickEach(Gtk::Widget& card, const std::vector<Tap>& taps) {
    for (const Tap& tap : taps) {
      SCOPED_TRACE(tap.where);
      opened.clear();
      gtk::pointerClick(card, tap.x, tap.y);
      testing::runUntilIdle();
      EXPECT_EQ(opened, std::vector<std::string>{tap.expected});
    }
  }
};

TEST_F(TweetCardSheet, TheRetweeterTheAuthorAndTheTweetEachOpenFromWhereTheyAreShown) {
  const LegacyTweetData tweet = picked("retweet");
  ASSERT_TRUE(tweet.retweeter.has_value());
  RecordedOpens recorded;
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    SCOPED_TRACE(direction == Gtk::TEXT_DIR_RTL ? "right to left" : "left to right");
    TweetCard* card = cardIn(direction, tweet, recorded.options);
    ASSERT_NE(card, nullptr);
    Gtk::Widget* retweeter = gtk::findLabel(*card, retweeterLine(*tweet.retweeter, ""));
    Gtk::Widget* avatar = gtk::find<Gtk::Widget>(*card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
    Gtk::Widget* name = gtk::findLabel(*card, tweet.user->name);
    ASSERT_NE(retweeter, nullptr);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(name, nullptr);
    const auto at = [&](Gtk::Widget& w, double fx, double fy) {
      int x = 0, y = 0;
      EXPECT_TRUE(w.translate_coordinates(*card, static_cast<int>(w.get_allocated_width() * fx),
                                          static_cast<int>(w.get_allocated_height() * fy), x, y));
      return std::pair{x, y};
    };
    const auto [lineX, lineY] = at(*retweeter, 0.5, 1.0);
    const auto [avatarX, avatarY] = at(*avatar, 0.5, 0.5);
    const auto [nameX, nameY] = at(*name, 0.3, 0.5);
    const int edge = direction == Gtk::TEXT_DIR_RTL ? card->get_allocated_width() - 3 : 3;
    recorded.clickEach(*card, {
                                   {"the retweeter's line", lineX, lineY - 4, "retweeter"},
                                   {"the gap under it", lineX, lineY + 2, "retweeter"},
                                   {"the author's picture", avatarX, avatarY, "author"},
                                   {"the author's name", nameX, nameY, "author"},
                                   {"the card's edge beside the picture", edge, avatarY, "tweet"},
                               });
  }
}

// The author's row is wider than the name and the handle: a click anywhere on it, on the picture, the name,
// the handle or the empty rest beside them, opens the author's profile; the card's edge beside the row
// opens the tweet. In both directions.
TEST_F(TweetCardSheet, AClickAnywhereOnTheAuthorsRowOpensTheProfile) {
  const LegacyTweetData tweet = picked("retweet");
  ASSERT_FALSE(tweet.user->screenName.empty());
  RecordedOpens recorded;
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    const bool rtl = direction == Gtk::TEXT_DIR_RTL;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    TweetCard* card = cardIn(direction, tweet, recorded.options);
    ASSERT_NE(card, nullptr);
    Gtk::Widget* avatar = gtk::find<Gtk::Widget>(*card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
    auto* name = gtk::findLabel(*card, tweet.user->name);
    auto* handle = gtk::find<Gtk::Label>(*card, [&](Gtk::Label& l) {
      const std::string shown = l.get_text();
      return shown.find("@" + tweet.user->screenName) != std::string::npos && shown.find(" · ") != std::string::npos;
    });
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(handle, nullptr);
    Gtk::Widget* row = avatar->get_parent();
    ASSERT_NE(row, nullptr);
    const auto nameText = gtk::textExtentsIn(*name, *card);
    const auto handleText = gtk::textExtentsIn(*handle, *card);
    ASSERT_TRUE(nameText && handleText);
    // Where each text begins (its start edge) and the middle of its line, in the card's coordinates.
    const int sign = rtl ? -1 : 1;
    const auto start = [&](const Gdk::Rectangle& r) { return rtl ? r.get_x() + r.get_width() : r.get_x(); };
    const int nameStart = start(*nameText), nameWidth = nameText->get_width();
    const int nameY = nameText->get_y() + nameText->get_height() / 2;
    const int handleStart = start(*handleText), handleY = handleText->get_y() + handleText->get_height() / 2;
    int rowStart = 0, rowY = 0;
    ASSERT_TRUE(row->translate_coordinates(*card, 0, 0, rowStart, rowY));
    const int farEnd = rtl ? rowStart + 4 : rowStart + row->get_allocated_width() - 4;  // before the card's ⋮
    const int textEnd = std::max(sign * (nameStart + sign * nameWidth),
                                 sign * (handleStart + sign * handleText->get_width()));
    ASSERT_LT(textEnd + 24, sign * farEnd) << "the line has room beyond its texts";
    int avatarX = 0, avatarY = 0;
    ASSERT_TRUE(avatar->translate_coordinates(*card, avatar->get_allocated_width() / 2,
                                              avatar->get_allocated_height() / 2, avatarX, avatarY));
    recorded.clickEach(*card, {
                                   {"the author's picture", avatarX, avatarY, "author"},
                                   {"the name", nameStart + sign * nameWidth / 2, nameY, "author"},
                                   {"the handle", handleStart + sign * 6, handleY, "author"},
                                   {"beside the name", nameStart + sign * (nameWidth + 12), nameY, "author"},
                                   {"the row's far end beside the name", farEnd, nameY, "author"},
                                   {"the row's far end beside the handle", farEnd, handleY, "author"},
                                   {"the card's edge beside the picture", rtl ? card->get_allocated_width() - 3 : 3,
                                    avatarY, "tweet"},
                               });
  }
}

}  // namespace
}  // namespace murmel::tweet
