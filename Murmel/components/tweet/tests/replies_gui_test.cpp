// What real replies look like on screen: a profile's replies page whose conversations stand one card
// after another (no line drawn between them), a long post shown whole and cut at a list's line
// limit, and a post with pictures and a video. Saved as test-artifacts/replies-thread-{light,dark}.png
// and replies-posts-{light,dark}.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/timeline/handle_tweets.h"
#include "murmel/services/picture_loader.h"
#include "murmel/services/time_ticker.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_list.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "murmel/video_player/media_preferences.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/image_loader.h"
#include "ulo/text/twitter_text.h"

namespace murmel::tweet {
namespace {

namespace gtk = testing::gtk;
using data::LegacyTweetData;

LegacyTweetData captured(const std::string& file, const std::string& id) {
  return LegacyTweetData::fromV3(data_test::captureTweet("twscrape/" + file, id));
}

class RepliesSheet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  void SetUp() override {
    auto loader = testing::pictureLoader(dir_ / "image_cache", testing::addressPicturePng);
    container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        pictureLoaderProvider.overrideWithValue(loader),
        tweetServiceProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTweetService>()),
        tweetTranslatorProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTranslator>()),
        clockProvider.overrideWithValue([this] { return now_; }),
        mediaPlaybackPreferencesProvider.overrideWithValue(MediaPlaybackPreferences{.autoplayGifs = 2, .autoplayVideos = 2}),
        sharedPreferencesProvider.overrideWithValue(store_),
    });
  }

  void show(Gtk::Widget& page) {
    if (window_.get_child() != nullptr) window_.remove();
    window_.add(page);
    window_.show_all();
    testing::runUntilIdle();
    gtk::waitForPaint(window_);
  }

  // The captured replies tab of five tweets in two conversations, at five hours after the first.
  std::vector<LegacyTweetData> conversations() {
    const auto page = data_test::captureRecords({"cuts/user_replies_conversations.json", data_test::PageKind::user});
    auto tweets = timeline::filterAndConvert(page, std::nullopt, {}, {}).tweets;
    if (!tweets.empty()) now_ = std::chrono::system_clock::time_point(tweets.front().createdAt) + std::chrono::hours(5);
    return tweets;
  }

  // The tweets as a list in `theme`, every item laid out; drawn to `file`.
  std::pair<TweetList*, Cairo::RefPtr<Cairo::ImageSurface>> drawnList(const std::vector<LegacyTweetData>& tweets,
                                                                      const BrindleTheme& theme, const std::string& file) {
    EXPECT_TRUE(sheet_.apply(theme));
    TweetListOptions options;
    options.card.theme = &theme.themeData();
    auto* list = Gtk::manage(new TweetList(*container_, tweets, options));
    list->get_style_context()->add_class("brindle-scaffold");
    window_.set_size_request(560, 2400);
    show(*list);
    list->layoutNow();
    testing::runUntilIdle();
    EXPECT_NE(list->itemWidget(8), nullptr) << "every tweet laid out";
    return {list, sheet_.draw(file)};
  }

  // The colour of the drawn window at a point of `widget`.
  static std::uint32_t pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, Gtk::Widget& widget, Gtk::Widget& window,
                             int x, int y) {
    int wx = 0, wy = 0;
    if (!widget.translate_coordinates(window, x, y, wx, wy)) return 0;
    surface->flush();
    const auto* row = surface->get_data() + static_cast<std::ptrdiff_t>(wy) * surface->get_stride();
    return reinterpret_cast<const std::uint32_t*>(row)[wx] & 0xFFFFFF;
  }

  testing::TempDir dir_;
  std::shared_ptr<prefs::PreferenceStore> store_ = prefs::PreferenceStore::load(dir_.path() / "prefs.json");
  std::unique_ptr<state::ProviderContainer> container_;
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
  Gtk::OffscreenWindow window_;
  testing::ThemedSheet sheet_{window_};
};

// A profile's replies tab: the owner's replies under the tweets they answer, every one shown, with no line
// drawn between the cards of one conversation: not across the gap between them, not from a card's edge
// down to its author's picture, in either direction of the window.
TEST_F(RepliesSheet, AConversationStandsWithoutAThreadLine) {
  const auto tweets = conversations();
  ASSERT_EQ(tweets.size(), 5U);
  struct LeftToRightAfter {
    ~LeftToRightAfter() { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }
  } restore;
  for (const bool rtl : {false, true}) {
    Gtk::Widget::set_default_direction(rtl ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
    for (const BrindleTheme* theme : {&testing::builtInLightTheme(), &testing::builtInDarkTheme()}) {
      const bool light = theme == &testing::builtInLightTheme();
      SCOPED_TRACE(std::string(rtl ? "right to left " : "left to right ") + (light ? "light" : "dark"));
      const auto drawn = drawnList(tweets, *theme,
                                   std::string("replies-thread-") + (rtl ? "rtl-" : "") + (light ? "light" : "dark") + ".png");
      TweetList* list = drawn.first;
      const auto& surface = drawn.second;
      ASSERT_NE(list->itemWidget(8), nullptr);
      const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme->themeData()).base);
      // Through the middle of the author's picture (radius 20, inside the card's inner margin), where a
      // thread's line would run; the list sets the cards in by the base spacing.
      const int fromEdge = base + base + 20;
      const auto at = [&](Gtk::Widget& w, int x, int y) {
        return pixel(surface, w, window_, rtl ? w.get_allocated_width() - 1 - x : x, y);
      };
      // Items: retweet, gap, reply to the retweeted tweet, gap, retweet, gap, tweet, gap, reply to it.
      for (const std::size_t gap : {1U, 3U, 5U, 7U}) {
        Gtk::Widget& g = *list->itemWidget(gap);
        const int y = g.get_allocated_height() / 2;
        EXPECT_EQ(at(g, fromEdge, y), at(g, fromEdge + 12, y)) << "a line across gap " << gap;
      }
      for (const std::size_t card : {2U, 8U}) {  // the replies: the card's own edge, the list's margin outside it
        Gtk::Widget& c = *list->itemWidget(card);
        EXPECT_EQ(at(c, fromEdge - base, 3), at(c, fromEdge - base + 12, 3)) << "a line down card " << card;
      }
      EXPECT_EQ(list->count(), 9U) << "every reply is shown";
    }
  }
}

// The line under the author's name in a right-to-left window: a right-to-left paragraph that reads the
// handle first (from the right), then " · ", then the time; the handle still reads left to right, so
// from the left the line shows the time, " · " and "@handle".
TEST_F(RepliesSheet, RightToLeftTheHandleLineReadsHandleThenTimeFromTheRight) {
  LegacyTweetData tweet = captured("_issue_56.json", "1682072224013099008");
  now_ = std::chrono::system_clock::time_point(tweet.createdAt) + std::chrono::minutes(42);
  struct LeftToRightAfter {
    ~LeftToRightAfter() { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }
  } restore;
  for (const auto& [direction, locale] : {std::pair{Gtk::TEXT_DIR_LTR, "en"}, std::pair{Gtk::TEXT_DIR_RTL, "ar"}}) {
    const bool rtl = direction == Gtk::TEXT_DIR_RTL;
    SCOPED_TRACE(locale);
    Gtk::Widget::set_default_direction(direction);
    for (const BrindleTheme* theme : {&testing::builtInLightTheme(), &testing::builtInDarkTheme()}) {
      const bool light = theme == &testing::builtInLightTheme();
      ASSERT_TRUE(sheet_.apply(*theme));
      TweetCardOptions o;
      o.theme = &theme->themeData();
      o.isFromList = true;
      o.maxLines = 3;
      o.locale = locale;
      auto* card = Gtk::manage(new TweetCard(*container_, tweet, o));
      card->set_size_request(440, -1);
      auto* page = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
      page->get_style_context()->add_class("brindle-scaffold");
      page->set_border_width(16);
      page->pack_start(*card, Gtk::PACK_SHRINK);
      window_.set_size_request(-1, -1);
      show(*page);
      (void)sheet_.draw(std::string("replies-handle-line-") + locale + "-" + (light ? "light" : "dark") + ".png");

      const std::string handle = "@" + tweet.user->screenName;
      auto* line = gtk::find<Gtk::Label>(*card, [&](Gtk::Label& l) { return l.get_text().raw().find(handle) != std::string::npos; });
      ASSERT_NE(line, nullptr);
      const std::string text = line->get_text();
      const auto at = text.find(handle);
      const auto dot = text.find(" \u00B7 ");
      ASSERT_NE(dot, std::string::npos) << text;
      const auto x = [&](std::size_t index) {
        PangoRectangle r;
        pango_layout_index_to_pos(line->get_layout()->gobj(), static_cast<int>(index), &r);
        return PANGO_PIXELS(std::min(r.x, r.x + r.width));
      };
      const std::size_t time = dot + std::string(" \u00B7 ").size();
      EXPECT_EQ(rtl, x(at) > x(time)) << "the handle stands on the right only in a right-to-left window: " << text;
      EXPECT_EQ(rtl, x(dot) > x(time)) << text;
      EXPECT_LT(x(at), x(at + handle.size() - 1)) << "the handle reads left to right";
      EXPECT_EQ(pango_layout_get_unknown_glyphs_count(line->get_layout()->gobj()), 0) << "no mark drawn as a box";
    }
  }
}

// A long post: whole in a list without a line limit, its links in their display form and tappable, and
// cut with "show more" at a limit; "Copy text" copies it whole. And a post of a photo, a video and a
// photo shows all three.
TEST_F(RepliesSheet, ALongPostShowsWholeAndEveryMediumShows) {
  const LegacyTweetData note = captured("_issue_56.json", "1682072224013099008");
  const LegacyTweetData mixed = captured("raw_search.json", "2074968793441591473");
  now_ = std::chrono::system_clock::time_point(note.createdAt) + std::chrono::minutes(42);
  for (const BrindleTheme* theme : {&testing::builtInLightTheme(), &testing::builtInDarkTheme()}) {
    const bool light = theme == &testing::builtInLightTheme();
    ASSERT_TRUE(sheet_.apply(*theme));
    auto* page = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 16));
    page->get_style_context()->add_class("brindle-scaffold");
    page->set_border_width(16);
    const auto card = [&](const LegacyTweetData& t, int maxLines, const std::string& name) {
      TweetCardOptions o;
      o.theme = &theme->themeData();
      o.isFromList = true;
      o.maxLines = maxLines;
      auto* c = Gtk::manage(new TweetCard(*container_, t, o));
      c->set_tooltip_text(name);
      c->set_size_request(440, -1);
      c->set_valign(Gtk::ALIGN_START);
      page->pack_start(*c, Gtk::PACK_SHRINK);
      return c;
    };
    TweetCard* whole = card(note, 0, "whole");
    TweetCard* cut = card(note, 6, "cut");
    TweetCard* media = card(mixed, 0, "media");
    window_.set_size_request(-1, -1);
    show(*page);
    (void)sheet_.draw(std::string("replies-posts-") + (light ? "light" : "dark") + ".png");

    auto* text = gtk::find<ulo::TwitterText>(*whole, [](auto&) { return true; });
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->showsMore());
    std::string shown = text->label().get_text();
    for (const char* isolate : {"\u2066", "\u2067", "\u2068", "\u2069"}) {  // around entities, for direction
      for (std::size_t at; (at = shown.find(isolate)) != std::string::npos;) shown.erase(at, std::string(isolate).size());
    }
    EXPECT_NE(shown.find("Articles for Common Account issues can be found at fn.gg/accounts"), std::string::npos) << shown;
    EXPECT_NE(shown.find("server status: status.epicgames.com"), std::string::npos) << shown;
    std::vector<std::string> links;
    for (const auto& span : text->spans()) {
      if (span.kind == ulo::TextEntityKind::url) links.push_back(span.text);
    }
    EXPECT_EQ(links.size(), 4U);
    auto* cutText = gtk::find<ulo::TwitterText>(*cut, [](auto&) { return true; });
    ASSERT_NE(cutText, nullptr);
    EXPECT_TRUE(cutText->showsMore());
    // Cut at its six lines, all paragraphs counted (the label's own limit counts each paragraph apart).
    EXPECT_LT(cutText->label().get_parent()->get_allocated_height() * 2, text->get_allocated_height());

    auto* cells = gtk::find<Gtk::EventBox>(*media, [](Gtk::EventBox& e) { return e.get_name() == "tweet-media"; });
    ASSERT_NE(cells, nullptr);
    int pictures = 0;
    gtk::find<ulo::BrindleImage>(*cells, [&](ulo::BrindleImage&) {
      ++pictures;
      return false;
    });
    EXPECT_EQ(pictures, 3) << "the photo, the video's still and the photo";
  }

  // Copy text copies the whole post.
  defaultTweetDelegates(note).onCopyText(*container_);
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), note.visibleText);
  EXPECT_NE(note.visibleText.find("status.epicgames.com"), std::string::npos);
}

}  // namespace
}  // namespace murmel::tweet
