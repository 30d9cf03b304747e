// The detail page on screen against the fake service with a real captured conversation, in the light
// and the dark theme (test-artifacts/detail-{light,dark}.png and detail-reply-{light,dark}.png): opened
// by id it loads the tweet, then its replies, and the next page when the reader reaches the end without
// losing the place; a reply opened while its parent's page is open shows the parent above it.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "conversation_service.h"
#include "murmel/detail/tweet_detail.h"
#include "murmel/detail/tweet_detail_page.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/interface_language.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/text/twitter_text.h"
#include "ulo/theme/theme_data.h"

namespace murmel::detail {
namespace {

namespace gtk = testing::gtk;
using namespace detail::test;
using data::LegacyTweetData;
using testing::Reply;

class DetailPageTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    gtk::initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});  // the page names its back button
  }

  DetailPageTest()
      : theme_(GetParam() ? testing::builtInDarkTheme() : testing::builtInLightTheme()),
        session_({brindleThemeProvider.overrideWithValue(theme_),
                  pictureLoaderProvider.overrideWithValue(testing::pictureLoader(
                      cacheDir_ / "images", [](const std::string&) {
                        return testing::gradientPng(400, 400, {0.55, 0.35, 0.75}, {0.85, 0.45, 0.6});
                      }))}) {
    EXPECT_TRUE(css_.apply(theme_));
    pages_ = splitConversation(10);
    // Page one for the tweet and for its first replies, page two after the cursor; any later conversation
    // request gets page two.
    session_.service.enqueue("GET", kDetailPath, Reply::json(pages_.first));
    session_.service.enqueue("GET", kDetailPath, Reply::json(pages_.first));
    session_.service.on("GET", kDetailPath, Reply::json(pages_.second));
  }

  [[nodiscard]] std::string suffix() const { return GetParam() ? "dark" : "light"; }

  // The root tweet's page, opened by id in `window` (600 px wide, `height` high), once its first replies are in.
  TweetDetailPage* loadedRootPage(Gtk::OffscreenWindow& window, int height) {
    window.set_size_request(600, height);
    auto* page = Gtk::manage(new TweetDetailPage(*session_.container, kRootId, std::nullopt));
    window.add(*page);
    window.show_all();
    const bool loaded = testing::runUntil([&] { return page->content() && page->content()->endState() == "data"; });
    EXPECT_TRUE(loaded);
    return loaded ? page : nullptr;
  }

  // The root tweet's page in `window`, its first replies in (content() is null when they never came).
  TweetDetailPage& openRoot(Gtk::Window& window) {
    auto* page = Gtk::manage(new TweetDetailPage(*session_.container, kRootId, std::nullopt));
    window.add(*page);
    window.show_all();
    EXPECT_TRUE(testing::runUntil([&] { return page->content() && page->content()->endState() == "data"; }));
    return *page;
  }

  void shoot(Gtk::Window& window, const std::string& name) {
    testing::ThemedSheet(window).draw(name + "-" + suffix() + ".png");
  }

  testing::TempDir cacheDir_;
  const BrindleTheme& theme_;
  BrindleThemeCssProvider css_;
  SignedInSession session_;
  ConversationPages pages_;
};

TEST_P(DetailPageTest, OpenedByIdThenRepliesPageByPageAndAReplyUnderItsParent) {
  Gtk::OffscreenWindow window;
  window.set_size_request(600, 1000);
  auto* page = Gtk::manage(new TweetDetailPage(*session_.container, kRootId, std::nullopt));
  window.add(*page);
  window.show_all();
  EXPECT_EQ(page->shown(), "loading");
  ASSERT_TRUE(testing::runUntil([&] { return page->content() && page->content()->endState() == "data"; }));
  TweetDetailContent& root = *page->content();
  EXPECT_EQ(root.detailCard().card().shown().id, kRootId);
  EXPECT_FALSE(root.header().showsParent());
  EXPECT_EQ(root.list().tweets().size(), pages_.firstThreads);
  // The focused tweet does not open itself; its replies open their own pages.
  EXPECT_FALSE(root.detailCard().card().delegates().onShowTweet);
  ASSERT_TRUE(testing::runUntil([&] {
    root.list().layoutNow();
    return root.list().itemWidget(0) != nullptr;
  }));
  auto* firstReply = gtk::find<tweet::TweetCard>(*root.list().itemWidget(0), [](tweet::TweetCard&) { return true; });
  ASSERT_NE(firstReply, nullptr);
  EXPECT_TRUE(firstReply->delegates().onShowTweet);
  EXPECT_TRUE(root.detailCard().card().delegates().onComposeReply);
  shoot(window, "detail");

  // The reader reaches the end: page two comes after the replies shown, which stay where they were.
  root.list().layoutNow();
  root.list().jumpTo(root.list().metrics().maxScrollExtent);
  root.list().layoutNow();
  const double place = root.list().offset();
  EXPECT_GT(place, 0);
  ASSERT_TRUE(testing::runUntil([&] { return root.list().tweets().size() == pages_.firstThreads + pages_.secondThreads; }));
  ASSERT_TRUE(testing::runUntil([&] { return root.endState() == "data"; }));
  EXPECT_GE(root.list().offset(), place - 1);
  const auto requests = session_.detailRequests();
  ASSERT_EQ(requests.size(), 3u);  // the tweet, its first replies, the next page
  EXPECT_EQ(requests[2].at("cursor").as_string(), pages_.cursor);

  // A reply opened from here (with its record) shows at once, its parent above it, and asks only for
  // its own replies.
  const LegacyTweetData reply = root.list().tweets().front();
  ASSERT_EQ(reply.id, kThreadReplyId);
  Gtk::OffscreenWindow second;
  second.set_size_request(600, 1000);
  auto* replyPage = Gtk::manage(new TweetDetailPage(*session_.container, reply.id, reply));
  second.add(*replyPage);
  second.show_all();
  EXPECT_EQ(replyPage->shown(), "content");
  ASSERT_TRUE(testing::runUntil([&] { return replyPage->content()->endState() != "loading"; }));
  EXPECT_TRUE(replyPage->content()->header().showsParent());
  EXPECT_NE(gtk::findLabel(replyPage->content()->header(), reply.user->name + " replied"), nullptr);
  // The conversation the fake service sends holds no direct reply to this tweet.
  EXPECT_EQ(replyPage->content()->endState(), "noData");
  const auto after = session_.detailRequests();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[3].at("focalTweetId").as_string(), kThreadReplyId);  // its replies, not the tweet again
  shoot(second, "detail-reply");
}

// The replies carry the scroll-to-top button: more than a viewport down and scrolling back, it shows.
TEST_P(DetailPageTest, TheRepliesScrollBackToTheTopFromTheButton) {
  Gtk::Window window;
  window.set_default_size(600, 400);
  TweetDetailPage& page = openRoot(window);
  ASSERT_NE(page.content(), nullptr);
  TweetDetailContent& root = *page.content();
  auto* scrollToTop = gtk::find<ulo::ScrollToTop>(root, [](ulo::ScrollToTop&) { return true; });
  ASSERT_NE(scrollToTop, nullptr) << "the replies are wrapped in the scroll-to-top button";
  ASSERT_TRUE(root.list().is_ancestor(*scrollToTop));
  root.list().layoutNow();
  const double most = root.list().metrics().maxScrollExtent;
  ASSERT_GT(most, 2 * root.list().metrics().viewport);
  // As a wheel scrolls: down to the foot, then back a little.
  for (double at = 50; at < most + 50; at += 50) {
    root.list().get_vadjustment()->set_value(std::min(at, most));
    testing::runUntilIdle();
  }
  const double foot = root.list().offset();
  for (const double back : {10, 20, 30}) {
    root.list().get_vadjustment()->set_value(foot - back);
    testing::runUntilIdle();
  }
  ASSERT_TRUE(testing::runUntil([&] { return scrollToTop->shown(); }));
  gtk::waitForPaint(window);
  shoot(window, "detail-scroll-to-top");
}

TEST_P(DetailPageTest, ATweetThatCannotBeLoadedShowsTheError) {
  session_.service.enqueue("GET", kDetailPath, Reply::code(500));
  session_.service.clearRequests();
  Gtk::OffscreenWindow window;
  window.set_size_request(600, 400);
  // The first queued reply (page one) goes to a tweet the conversation does not hold.
  auto* page = Gtk::manage(new TweetDetailPage(*session_.container, "123", std::nullopt));
  window.add(*page);
  window.show_all();
  ASSERT_TRUE(testing::runUntil([&] { return page->shown() == "error"; }));
  EXPECT_EQ(page->content(), nullptr);
  EXPECT_NE(gtk::findLabel(*page, "error loading tweet"), nullptr);
}

// The bar titled `title` that heads the view the page shows now, or null.
ulo::BrindleSliverAppBar* headingBar(TweetDetailPage& page, const std::string& title) {
  auto* stack = gtk::find<Gtk::Stack>(page, [](Gtk::Stack&) { return true; });
  if (stack == nullptr || stack->get_visible_child() == nullptr) return nullptr;
  return gtk::find<ulo::BrindleSliverAppBar>(*stack->get_visible_child(), [&](ulo::BrindleSliverAppBar& bar) {
    return bar.title().get_text() == title;
  });
}

bool headedBy(TweetDetailPage& page, const std::string& title) { return headingBar(page, title) != nullptr; }

// The names of the buttons of `widget`, as a screen reader hears them.
std::vector<std::string> buttonNames(Gtk::Widget& widget) {
  std::vector<std::string> names;
  gtk::find<Gtk::Button>(widget, [&](Gtk::Button& button) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(button.Gtk::Widget::gobj()));
    names.emplace_back(name != nullptr ? name : "");
    return false;
  });
  return names;
}

// Opened by id: while the tweet loads and when it failed, a "tweet" bar heads the view under the page's
// "Detail" bar.
TEST_P(DetailPageTest, LoadingAndErrorViewsCarryTheTweetBar) {
  // Before the queued conversation pages: the session's tweet request waits, then fails.
  session_.service.onCookie("GET", kDetailPath, "auth_token=secret", Reply::held(Reply::code(500)));
  Gtk::OffscreenWindow window;
  window.set_size_request(600, 500);
  auto* page = Gtk::manage(new TweetDetailPage(*session_.container, "123", std::nullopt));
  window.add(*page);
  window.show_all();
  ASSERT_TRUE(testing::runUntil([&] { return session_.service.heldCount() == 1; }));
  EXPECT_EQ(page->shown(), "loading");
  EXPECT_NE(gtk::findLabel(*page, "Detail"), nullptr);
  EXPECT_TRUE(headedBy(*page, "tweet"));
  shoot(window, "detail-loading");

  session_.service.releaseHeld();
  ASSERT_TRUE(testing::runUntil([&] { return page->shown() == "error"; }));
  EXPECT_TRUE(headedBy(*page, "tweet"));
  EXPECT_NE(gtk::findLabel(*page, "error loading tweet"), nullptr);
  shoot(window, "detail-error");
}

// The page is the tweet and its replies, with no reply field under them; the "tweet" bar over the
// loading and error views leads back as the page's own bar does.
TEST_P(DetailPageTest, TheRepliesEndThePageAndTheTweetBarLeadsBack) {
  Gtk::OffscreenWindow window;
  TweetDetailPage* page = loadedRootPage(window, 800);
  ASSERT_NE(page, nullptr);
  TweetDetailContent& content = *page->content();
  // The list alone, inside the wrapper of its scroll-to-top button.
  const std::vector<Gtk::Widget*> children = content.get_children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_TRUE(content.list().is_ancestor(*children.front()));
  EXPECT_EQ(gtk::findLabel(content, "Tweet your reply"), nullptr);

  session_.service.enqueue("GET", kDetailPath, Reply::code(500));
  Gtk::OffscreenWindow failed;
  failed.set_size_request(600, 400);
  auto* missing = Gtk::manage(new TweetDetailPage(*session_.container, "123", std::nullopt));
  failed.add(*missing);
  failed.show_all();
  ASSERT_TRUE(testing::runUntil([&] { return missing->shown() == "error"; }));
  ulo::BrindleSliverAppBar* bar = headingBar(*missing, "tweet");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(buttonNames(*bar), std::vector<std::string>{"Back"});
}

// While the first replies load, the page shows the shimmering outline of the row that will say who
// replied, then the outlines of a list of tweets.
TEST_P(DetailPageTest, RepliesLoadUnderAnInfoRowAndTweetOutlines) {
  session_.service.onCookie("GET", kDetailPath, "auth_token=secret", Reply::held(Reply::code(500)));
  LegacyTweetData tweet;
  tweet.id = tweet.originalId = kRootId;
  tweet.user = data::UserData{.id = "7", .name = "Ada Lovelace", .screenName = "ada"};
  tweet.text = tweet.visibleText = "A tweet whose replies are on their way";
  Gtk::OffscreenWindow window;
  window.set_size_request(600, 1000);
  auto* page = Gtk::manage(new TweetDetailPage(*session_.container, kRootId, tweet));
  window.add(*page);
  window.show_all();
  ASSERT_TRUE(testing::runUntil([&] { return session_.service.heldCount() == 1; }));
  ASSERT_NE(page->content(), nullptr);
  EXPECT_EQ(page->content()->endState(), "loading");
  std::vector<std::string> outlines;
  std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& w) {
    for (const char* kind : {"placeholder-info-row", "placeholder-tweet", "placeholder-user", "placeholder-trends"}) {
      if (w.get_style_context()->has_class(kind)) outlines.emplace_back(kind);
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&w)) {
      for (Gtk::Widget* child : container->get_children()) visit(*child);
    }
  };
  visit(*page->content());
  std::vector<std::string> expected{"placeholder-info-row"};
  expected.insert(expected.end(), ulo::kTweetListPlaceholders, "placeholder-tweet");
  EXPECT_EQ(outlines, expected);
  shoot(window, "detail-replies-loading");
  session_.service.releaseHeld();
  ASSERT_TRUE(testing::runUntil([&] { return page->content()->endState() == "error"; }));
}

// A reply opened from its parent's page says who replied in the list's info row: the reply glyph two less
// than the icon theme's size, centred in a column as wide as a card's avatar column, the base spacing, then
// the name and " replied" in the medium title style at full strength; padded by twice the base spacing at
// its sides and by the small spacing above and below; it fades in as it comes.
TEST_P(DetailPageTest, AReplyUnderItsParentIsAnnouncedByTheListsInfoRow) {
  const ulo::ThemeData& theme = theme_.themeData();
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  const int base = static_cast<int>(spacing.base), small = static_cast<int>(spacing.small);
  Gtk::Window window;
  window.set_default_size(600, 700);
  TweetDetailPage& root = openRoot(window);
  ASSERT_NE(root.content(), nullptr);
  const LegacyTweetData reply = root.content()->list().tweets().front();
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  Gtk::Window second;
  second.set_default_size(600, 700);
  auto* replyPage = Gtk::manage(new TweetDetailPage(*session_.container, reply.id, reply));
  second.add(*replyPage);
  second.show_all();
  ASSERT_NE(replyPage->content(), nullptr);
  TweetDetailHeader& header = replyPage->content()->header();
  ASSERT_TRUE(header.showsParent());
  Gtk::Label* line = gtk::findLabel(header, reply.user->name + " replied");
  ASSERT_NE(line, nullptr);
  Gtk::Widget* row = line->get_parent();
  ASSERT_NE(row, nullptr);
  const double first = row->get_opacity();
  const bool fadedIn = testing::runUntil([&] { return row->get_opacity() == 1; });
  settings->property_gtk_enable_animations() = false;
  ASSERT_TRUE(fadedIn);
  EXPECT_LT(first, 1) << "it fades in";
  ASSERT_TRUE(testing::runUntil([&] { return header.get_child_revealed(); }));
  gtk::waitForPaint(second);

  EXPECT_TRUE(line->get_style_context()->has_class("title-medium"));
  EXPECT_EQ(line->get_opacity(), 1);
  auto* icon = gtk::find<Gtk::Image>(*row, [](Gtk::Image&) { return true; });
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->get_pixel_size(), static_cast<int>(theme.iconTheme.size - 2));
  EXPECT_EQ(icon->get_allocated_width(), 2 * 20) << "as wide as a card's avatar column";
  int iconX = 0, lineX = 0, y = 0;
  ASSERT_TRUE(icon->translate_coordinates(*row, 0, 0, iconX, y));
  ASSERT_TRUE(line->translate_coordinates(*row, 0, 0, lineX, y));
  EXPECT_EQ(lineX - (iconX + icon->get_allocated_width()), base);
  EXPECT_EQ(row->get_margin_start(), 2 * base);
  EXPECT_EQ(row->get_margin_end(), 2 * base);
  EXPECT_EQ(row->get_margin_top(), small);
  EXPECT_EQ(row->get_margin_bottom(), small);
  shoot(second, "detail-reply-info-row");
}

// An Arabic tweet's text on its page is set against the card's right edge, its start edge, in the
// English and in the Arabic interface: its lines end within the card's padding of that edge.
TEST_P(DetailPageTest, AnArabicTweetsTextStandsAgainstTheRightEdgeInEitherInterface) {
  Gtk::OffscreenWindow window;
  TweetDetailPage* page = loadedRootPage(window, 800);
  ASSERT_NE(page, nullptr);
  LegacyTweetData arabic = page->content()->detailCard().card().shown();
  window.remove();
  arabic.originalId = arabic.id = "7200000000000000001";
  arabic.lang = "ar";
  arabic.text = arabic.visibleText = "صباح الخير من مورمل";
  arabic.entities = {};
  arabic.media = {};
  arabic.quote.reset();
  testing::InterfaceLanguage interface("en");
  for (const std::string language : {"en", "ar"}) {
    SCOPED_TRACE(language + " interface");
    interface.use(language);
    Gtk::OffscreenWindow shown;
    shown.set_size_request(600, 800);
    auto* arabicPage = Gtk::manage(new TweetDetailPage(*session_.container, arabic.id, arabic));
    shown.add(*arabicPage);
    shown.show_all();
    ASSERT_NE(arabicPage->content(), nullptr);
    ASSERT_TRUE(testing::runUntil([&] { return arabicPage->content()->endState() != "loading"; }));
    testing::runUntilIdle();
    tweet::TweetCard& card = arabicPage->content()->detailCard().card();
    ASSERT_EQ(card.shown().id, arabic.id);
    auto* text = gtk::find<ulo::TwitterText>(card, [](auto&) { return true; });
    ASSERT_NE(text, nullptr);
    const auto drawn = gtk::textExtentsIn(text->label(), card);
    ASSERT_TRUE(drawn.has_value());
    const int padding = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme_.themeData()).base);
    const int rightGap = card.get_allocated_width() - (drawn->get_x() + drawn->get_width());
    EXPECT_GE(rightGap, 0);
    EXPECT_LE(rightGap, padding + 1) << "the text ends " << rightGap << " px short of the right edge";
    EXPECT_GT(drawn->get_x(), card.get_allocated_width() / 3) << "the short text stands at the right";
    shoot(shown, "detail-arabic-" + language);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, DetailPageTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace murmel::detail
