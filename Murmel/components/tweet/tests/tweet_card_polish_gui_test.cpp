// What a reader sees of a card, checked on the drawn window in the light and the dark theme: the like
// and bookmark toggles show their on state (filled, in the theme's colour) apart from their off state
// (an outline); a quoted tweet's author name uses the room its box has before it is cut; a text past the
// list's line limit ends in an ellipsis and offers "show more"; rows of a list never overlap when a card
// grows as it is built again after a setting changed. Screenshots: test-artifacts/tweet-polish-*.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/picture_loader.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/startup/app_globals.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/tweet/glyph_button.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_list.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/color/color.h"
#include "ulo/icons/icons.h"
#include "ulo/misc/preferences.h"
#include "ulo/text/twitter_text.h"

namespace murmel::tweet {
namespace {

namespace gtk = testing::gtk;
using data::LegacyTweetData;

constexpr int kCardWidth = 420;

LegacyTweetData makeTweet(const std::string& id, const std::string& text) {
  LegacyTweetData t;
  t.originalId = t.id = id;
  t.text = t.visibleText = text;
  t.user = data::UserData{.id = "7", .name = "Ada Lovelace", .screenName = "ada"};
  t.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() -
                                                                        std::chrono::minutes(12));
  t.favoriteCount = 12;
  t.bookMarkCount = 3;
  return t;
}

// The colour of the drawn pixel at (x, y) of `surface` (ARGB32, opaque window).
ulo::Color pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;  // B G R A
  return ulo::Color::fromArgb(255, p[2], p[1], p[0]);
}

int distance(ulo::Color a, ulo::Color b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

double contrast(ulo::Color a, ulo::Color b) {
  return ulo::contrastRatio(ulo::relativeLuminance(a), ulo::relativeLuminance(b));
}

// `widget`'s box in `window`'s coordinates.
Gdk::Rectangle boxIn(Gtk::Widget& widget, Gtk::Widget& window) {
  int x = 0, y = 0;
  EXPECT_TRUE(widget.translate_coordinates(window, 0, 0, x, y));
  return {x, y, widget.get_allocated_width(), widget.get_allocated_height()};
}

// A service whose actions never come back, so an optimistic change stays on screen.
class SlowTweetService final : public TweetService {
 public:
  async::Task<void> favorite(std::string) override { return never(); }
  async::Task<void> unfavorite(std::string) override { return never(); }
  async::Task<void> retweet(std::string) override { return never(); }
  async::Task<void> unretweet(std::string) override { return never(); }
  async::Task<void> bookmark(std::string) override { return never(); }
  async::Task<void> unbookmark(std::string) override { return never(); }
  async::Task<void> deleteTweet(std::string) override { return never(); }

 private:
  async::Task<void> never() {
    async::Promise<void> answer;
    pending_.push_back(answer);
    const async::Future<void> answered = answer.future();
    co_await answered;
  }
  std::vector<async::Promise<void>> pending_;
};

class TweetCardPolish : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  TweetCardPolish() {
    container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        pictureLoaderProvider.overrideWithValue(testing::pictureLoader(
            dir_ / "images", [](const std::string&) { return testing::gradientPng(96, 96, {0.2, 0.5, 0.8}, {0.9, 0.6, 0.3}); })),
        tweetServiceProvider.overrideWithValue(std::make_shared<SlowTweetService>()),
        tweetTranslatorProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTranslator>()),
        sharedPreferencesProvider.overrideWithValue(store_),
    });
    EXPECT_TRUE(sheet_.apply(theme()));
  }
  ~TweetCardPolish() override {
    if (page_ != nullptr) window_.remove();
    testing::runUntilIdle();
  }

  const BrindleTheme& theme() const {
    return GetParam() ? testing::builtInDarkTheme() : testing::builtInLightTheme();
  }
  std::string variant() const { return GetParam() ? "dark" : "light"; }

  // Cards of `tweets` one under the other, each `kCardWidth` wide, as a list shows them.
  std::vector<TweetCard*> show(const std::vector<LegacyTweetData>& tweets, TweetCardOptions options = {}) {
    if (page_ != nullptr) window_.remove();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    page_->get_style_context()->add_class("brindle-scaffold");
    page_->set_border_width(16);
    options.theme = &theme().themeData();
    options.isFromList = true;
    std::vector<TweetCard*> cards;
    for (const LegacyTweetData& t : tweets) {
      auto* card = Gtk::manage(new TweetCard(*container_, t, options));
      card->set_size_request(kCardWidth, -1);
      card->set_halign(Gtk::ALIGN_START);
      page_->pack_start(*card, Gtk::PACK_SHRINK);
      cards.push_back(card);
    }
    window_.add(*page_);
    window_.show_all();
    settle();
    return cards;
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      testing::runUntilIdle();
      gtk::waitForPaint(window_);
    }
  }

  testing::TempDir dir_;
  std::shared_ptr<prefs::PreferenceStore> store_ = prefs::PreferenceStore::load(dir_.path() / "prefs.json");
  std::unique_ptr<state::ProviderContainer> container_;
  Gtk::OffscreenWindow window_;
  testing::ThemedSheet sheet_{window_};
  std::unique_ptr<Gtk::Box> page_;
};

// The action button of `card` whose tooltip is `tooltip`.
Gtk::Button* actionButton(TweetCard& card, const std::string& tooltip) {
  return gtk::find<Gtk::Button>(card, [&](Gtk::Button& b) {
    return b.get_style_context()->has_class("tweet-action") && b.get_accessible()->get_name() == tooltip;
  });
}

// What the icon of a button looks like drawn: how many of its pixels are at least half covered by the
// glyph (half as far from the card around it as the glyph's colour is), and how many of those are near
// `accent`.
struct Ink {
  int pixels = 0;
  int accent = 0;
};

Ink inkOf(const Cairo::RefPtr<Cairo::ImageSurface>& drawn, Gtk::Widget& window, Gtk::Button& button, ulo::Color accent) {
  // The button draws its glyph itself, beside its count: its whole box but the count's.
  auto* glyphButton = dynamic_cast<GlyphButton*>(&button);
  EXPECT_TRUE(glyphButton != nullptr && glyphButton->hasCount());
  if (glyphButton == nullptr || !glyphButton->hasCount()) return {};
  const Gdk::Rectangle box = boxIn(button, window);
  Gdk::Rectangle text = glyphButton->countBox();
  text.set_x(text.get_x() + box.get_x());
  text.set_y(text.get_y() + box.get_y());
  const ulo::Color card = pixel(drawn, box.get_x() + 1, box.get_y() + 1);
  const Gdk::RGBA ink0 = button.get_style_context()->get_color(button.get_style_context()->get_state());
  const ulo::Color glyph = ulo::Color::fromArgb(255, static_cast<int>(std::lround(ink0.get_red() * 255)),
                                                static_cast<int>(std::lround(ink0.get_green() * 255)),
                                                static_cast<int>(std::lround(ink0.get_blue() * 255)));
  const int covered = std::max(30, distance(glyph, card) / 2);
  Ink ink;
  for (int y = box.get_y(); y < box.get_y() + box.get_height(); ++y) {
    for (int x = box.get_x(); x < box.get_x() + box.get_width(); ++x) {
      if (x >= text.get_x() && x < text.get_x() + text.get_width() && y >= text.get_y() &&
          y < text.get_y() + text.get_height()) {
        continue;
      }
      const ulo::Color c = pixel(drawn, x, y);
      if (distance(c, card) < covered) continue;
      ++ink.pixels;
      if (distance(c, accent) < 90) ++ink.accent;
    }
  }
  return ink;
}

TEST_P(TweetCardPolish, LikeAndBookmarkShowTheirOnStateFilledInTheThemesColourAndTheirOffStateAsAnOutline) {
  LegacyTweetData off = makeTweet("9001", "Not liked, not bookmarked.");
  LegacyTweetData on = makeTweet("9002", "Liked and bookmarked.");
  on.favorited = on.bookMarked = true;
  (void)ulo::Preferences(store_).setStringList("listBottomActionButton", {"favorite", "bookmark"});
  const std::vector<TweetCard*> cards = show({off, on});
  const auto drawn = sheet_.draw("tweet-polish-toggles-" + variant() + ".png");
  const BrindleThemeColors& colors = theme().colors();

  struct Case {
    const char* name;
    std::string offTooltip, onTooltip, activeClass;
    ulo::Color accent;
  };
  for (const Case& c : {Case{"like", "Like", "Unlike", "favorite", colors.favorite},
                        Case{"bookmark", "Bookmark", "Remove bookmark", "bookmark-active", ulo::Color(0xFFFF5252)}}) {
    SCOPED_TRACE(c.name);
    Gtk::Button* offButton = actionButton(*cards[0], c.offTooltip);
    Gtk::Button* onButton = actionButton(*cards[1], c.onTooltip);
    ASSERT_TRUE(offButton != nullptr && onButton != nullptr);
    EXPECT_FALSE(offButton->get_style_context()->has_class(c.activeClass));
    EXPECT_TRUE(onButton->get_style_context()->has_class(c.activeClass));
    const Ink offInk = inkOf(drawn, window_, *offButton, c.accent);
    const Ink onInk = inkOf(drawn, window_, *onButton, c.accent);
    // Filled against an outline: clearly more of the glyph is drawn.
    EXPECT_GT(offInk.pixels, 10) << "the off state is drawn, not blank";
    EXPECT_GT(onInk.pixels, offInk.pixels * 13 / 10) << "on " << onInk.pixels << ", off " << offInk.pixels;
    // Coloured when on, and only then; the colour stands out from the card.
    EXPECT_GT(onInk.accent, onInk.pixels / 2) << onInk.accent << " of " << onInk.pixels;
    EXPECT_LT(offInk.accent, offInk.pixels / 10) << offInk.accent << " of " << offInk.pixels;
    // The colour reads on the card (the like colour is the theme's own pink, a little under 3:1 on the
    // dark theme's card; the bookmark's is the red accent in every theme).
    const Gdk::Rectangle box = boxIn(*onButton, window_);
    EXPECT_GE(contrast(c.accent, pixel(drawn, box.get_x() + 1, box.get_y() + 1)), 2.5);
  }

  // A press turns the like on in place: the same button now shows the filled heart in colour. Pressed
  // without the pointer: a pointer resting on it would draw its hover look into the pixels measured.
  actionButton(*cards[0], "Like")->clicked();
  gtk::waitForPaint(window_);
  Gtk::Button* liked = actionButton(*cards[0], "Unlike");
  ASSERT_NE(liked, nullptr);
  const Ink likedInk = inkOf(sheet_.draw("tweet-polish-toggles-pressed-" + variant() + ".png"), window_, *liked, colors.favorite);
  EXPECT_GT(likedInk.accent, likedInk.pixels / 2);
}

// The label of `card` whose text starts with `prefix`.
Gtk::Label* labelStarting(Gtk::Widget& root, const std::string& prefix) {
  return gtk::find<Gtk::Label>(root, [&](Gtk::Label& l) { return l.get_text().raw().rfind(prefix, 0) == 0; });
}

TEST_P(TweetCardPolish, AQuotedAuthorsNameUsesTheRoomOfItsBoxBeforeItIsScaledDown) {
  struct Case {
    const char* name;
    bool verified;
    bool scaled;  // the name is longer than its box
  };
  const std::vector<Case> cases = {
      {"Developers", true, false},
      {"Ada Lovelace", false, false},
      {"Adam Kinzinger (Slava Ukraini) \xF0\x9F\x87\xBA\xF0\x9F\x87\xA6", true, false},
      {"The Analytical Engine Society of London and of the Wider World, Founded 1843", false, true},
  };
  std::vector<LegacyTweetData> tweets;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    LegacyTweetData quoted = makeTweet("77" + std::to_string(i), "The quoted tweet's own text.");
    quoted.user = data::UserData{.id = "9",
                                 .name = cases[i].name,
                                 .screenName = "quoted_author_" + std::to_string(i),
                                 .isVerified = cases[i].verified};
    LegacyTweetData outer = makeTweet("88" + std::to_string(i), "Look at this.");
    outer.quote = quoted;
    tweets.push_back(outer);
  }
  const std::vector<TweetCard*> cards = show(tweets);
  sheet_.draw("tweet-polish-quotes-" + variant() + ".png");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto* frame = gtk::find<Gtk::EventBox>(*cards[i], [](Gtk::EventBox& e) { return e.get_style_context()->has_class("tweet-quote"); });
    ASSERT_NE(frame, nullptr);
    Gtk::Label* name = gtk::findLabel(*frame, cases[i].name);
    Gtk::Label* handle = labelStarting(*frame, "@quoted_author_");
    ASSERT_TRUE(name != nullptr && handle != nullptr);
    // Never cut: a name longer than its box is drawn smaller as a whole, in the width it is given.
    EXPECT_FALSE(name->get_layout()->is_ellipsized());
    EXPECT_FALSE(handle->get_layout()->is_ellipsized()) << "the handle and the time are shown whole";
    int least = 0, natural = 0;
    name->get_preferred_width(least, natural);
    EXPECT_EQ(name->get_allocated_width() < natural, cases[i].scaled) << name->get_allocated_width() << " of " << natural;
    // Smaller than the card's own name: the quote's texts are two points smaller.
    Gtk::Label* outerName = gtk::findLabel(*cards[i], "Ada Lovelace");
    ASSERT_NE(outerName, nullptr);
    int nw = 0, nh = 0, ow = 0, oh = 0;
    name->get_layout()->get_pixel_size(nw, nh);
    outerName->get_layout()->get_pixel_size(ow, oh);
    EXPECT_LT(nh, oh) << "the quoted name is set smaller than the card's";
    if (cases[i].scaled) {
      // Scaled only to where the box ends: the name runs up to the quote's menu button, not half-way.
      const Gdk::Rectangle box = boxIn(*frame, window_), shown = boxIn(*name, window_);
      EXPECT_GT(shown.get_x() + shown.get_width(), box.get_x() + box.get_width() - 80);
    }
  }
}

TEST_P(TweetCardPolish, ATextPastTheLineLimitEndsInAnEllipsisAndOffersShowMore) {
  constexpr int kLimit = 4;
  struct Case {
    const char* name;
    std::string text;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"one long paragraph",
       "Die auf der Webseite des russischen Konsulats in Deutschland veröffentlichte offizielle Gebührenordnung "
       "zeigt, dass Konsularleistungen bereits über staatlich festgelegte Gebühren geregelt sind. Die zusätzlich "
       "erhobenen Servicegebühren bilden damit eine separate Einnahmequelle, die nicht vorgesehen ist.",
       true},
      {"paragraphs shorter than the limit",
       "Dazu gehören unter anderem die Registrierung im russischen System.\n\nDas Projekt wird direkt vom "
       "Außenministerium koordiniert.\n\nJede Inanspruchnahme ist mit Gebühren verbunden.\n\n2/21",
       true},
      {"a cut on an empty line",
       "Sanktionierte russische Struktur mitten in Berlin: wie ein Visa-Dienstleister Teil eines Netzwerks "
       "wurde, das bis in das Konsulat reicht und weiter.\n\n\n\nNach dem Absatz.",
       true},
      {"long compound words",
       "Donaudampfschifffahrtselektrizitätenhauptbetriebswerkbauunterbeamtengesellschaft "
       "Rinderkennzeichnungsundrindfleischetikettierungsüberwachungsaufgabenübertragungsgesetz "
       "Grundstücksverkehrsgenehmigungszuständigkeitsübertragungsverordnung und weitere Wörter danach",
       true},
      {"a short text", "Kurz und gut.", false},
  };
  (void)ulo::Preferences(store_).setInt("list_max_line", kLimit);
  std::vector<LegacyTweetData> tweets;
  for (std::size_t i = 0; i < cases.size(); ++i) tweets.push_back(makeTweet("55" + std::to_string(i), cases[i].text));
  const std::vector<TweetCard*> cards = show(tweets);
  sheet_.draw("tweet-polish-cut-text-" + variant() + ".png");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto* text = gtk::find<ulo::TwitterText>(*cards[i], [](auto&) { return true; });
    ASSERT_NE(text, nullptr);
    const std::string shown = text->label().get_text();
    const bool ellipsis = shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\u2026") == 0;
    EXPECT_EQ(ellipsis, cases[i].cut) << shown;
    EXPECT_EQ(text->showsMore(), cases[i].cut);
    EXPECT_LE(text->label().get_layout()->get_line_count(), kLimit) << shown;
    if (cases[i].cut) {
      // "show more" follows the last line shown, with no empty line before it (a cut on an empty line
      // ends the line above it).
      auto* more = gtk::findLabel(*text, "show more");
      ASSERT_NE(more, nullptr);
      const Gdk::Rectangle label = boxIn(text->label(), window_), below = boxIn(*more, window_);
      EXPECT_GE(below.get_y(), label.get_y() + label.get_height() - 1) << "under the text, not over it";
      int lineHeight = 0, ignored = 0;
      text->label().get_layout()->get_pixel_size(ignored, lineHeight);
      lineHeight /= text->label().get_layout()->get_line_count();
      EXPECT_LT(below.get_y() - (label.get_y() + label.get_height()), lineHeight / 2) << "no empty line above it";
    }
  }
}

// "show more" follows the lines the text takes now: a font that changes after the first layout (a theme,
// the text size) lays the same width out in other lines, and the offer comes or goes with them.
TEST_P(TweetCardPolish, ShowMoreFollowsTheTextWhenItsFontChangesAtTheSameWidth) {
  (void)ulo::Preferences(store_).setInt("list_max_line", 3);
  const std::vector<TweetCard*> cards = show({makeTweet("570", "Short enough for two lines.\nThe second one.")});
  auto* text = gtk::find<ulo::TwitterText>(*cards[0], [](auto&) { return true; });
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->showsMore());
  const int width = text->label().get_allocated_width();
  auto larger = Gtk::CssProvider::create();
  larger->load_from_data("label { font-size: 40px; }");
  text->label().get_style_context()->add_provider(larger, GTK_STYLE_PROVIDER_PRIORITY_USER);
  settle();
  ASSERT_EQ(text->label().get_allocated_width(), width) << "the case needs the same width";
  EXPECT_TRUE(text->showsMore()) << "the larger text takes the limit's lines";
  text->label().get_style_context()->remove_provider(larger);
  settle();
  EXPECT_FALSE(text->showsMore()) << "back in two lines";
}

// A list builds a card outside the window, puts it in and measures it before the frame that styles it:
// the height it is measured at then is the height it keeps, cut text and "show more" included, or it
// changes a frame later and the list lays its rows out again. So too at a new width, measured before
// the allocation at it, and in every text size.
TEST_P(TweetCardPolish, ACardIsFirstMeasuredAtTheHeightItSettlesAt) {
  constexpr int kLimit = 3;
  (void)ulo::Preferences(store_).setInt("list_max_line", kLimit);
  // The card's widths: the first, then a narrower and a wider one for the same card.
  constexpr std::array<int, 3> kWidths = {kCardWidth, 300, 620};
  struct Case {
    const char* name;
    std::string text;
    std::array<std::optional<bool>, 3> more;  // at each width; none where the text size decides
  };
  const std::vector<Case> cases = {
      {"a text past the line limit",
       "Shipping the new list view today: every row is measured once, laid out once and painted once, however "
       "fast the reader scrolls through the timeline, and the rows below never jump while pictures come in. "
       "Then the next release, and the one after it, with every word of this text on a line of its own.",
       {true, true, true}},
      {"a text of exactly the limit's lines", "One.\nTwo.\nThree.", {true, true, true}},
      {"a text within the limit", "Short enough for two lines.", {false, false, false}},
      // Its last paragraph wraps in the narrow card and not in the wide one, in every text size.
      {"a text that reaches the limit only when narrower",
       "One.\nTwo, and a few more words that wrap in a narrow card.", {std::nullopt, true, false}},
  };
  (void)show({});
  int id = 580;
  for (const int step : {-2, -1, 0, 1, 2}) {
    const BrindleTheme stepped(theme().data(), false, 2.0 * step, "", "");
    ASSERT_TRUE(sheet_.apply(stepped));
    settle();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", text size step " + std::to_string(step));
      TweetCardOptions options;
      options.theme = &stepped.themeData();
      options.isFromList = true;
      auto* card = Gtk::manage(new TweetCard(*container_, makeTweet(std::to_string(id++), c.text), options));
      card->set_halign(Gtk::ALIGN_START);
      card->show();
      for (std::size_t w = 0; w < kWidths.size(); ++w) {
        const int width = kWidths[w];
        SCOPED_TRACE("width " + std::to_string(width));
        card->set_size_request(width, -1);
        if (card->get_parent() == nullptr) page_->pack_start(*card, Gtk::PACK_SHRINK);
        int first = 0, settled = 0, natural = 0;
        card->get_preferred_height_for_width(width, first, natural);
        settle();
        ASSERT_EQ(card->get_allocated_width(), width);
        card->get_preferred_height_for_width(width, settled, natural);
        EXPECT_EQ(first, settled);
        EXPECT_EQ(card->get_allocated_height(), settled);
        auto* text = gtk::find<ulo::TwitterText>(*card, [](auto&) { return true; });
        ASSERT_NE(text, nullptr);
        if (c.more[w]) {
          EXPECT_EQ(text->showsMore(), *c.more[w]);
        }
      }
      page_->remove(*card);
      delete card;
    }
  }
}

// The rows of a list as drawn now: every built row's box, in order.
std::vector<std::pair<std::size_t, Gtk::Allocation>> rowsOf(TweetList& list) {
  std::vector<std::pair<std::size_t, Gtk::Allocation>> rows;
  const auto first = list.firstLaidOutIndex(), last = list.lastLaidOutIndex();
  if (!first || !last) return rows;
  for (std::size_t i = *first; i <= *last; ++i) {
    Gtk::Widget* item = list.itemWidget(i);
    if (item != nullptr && item->get_parent() != nullptr) rows.emplace_back(i, item->get_parent()->get_allocation());
  }
  return rows;
}

TEST_P(TweetCardPolish, RowsOfAListNeverOverlapWhenACardSettingChanges) {
  std::vector<LegacyTweetData> tweets;
  for (int i = 0; i < 12; ++i) tweets.push_back(makeTweet("66" + std::to_string(i), "Short tweet " + std::to_string(i)));
  std::string longText = "@bob";
  for (int i = 0; i < 30; ++i) longText += " ein Satz, der immer weitergeht";
  for (int i : {1, 4}) {
    tweets[static_cast<std::size_t>(i)].text = tweets[static_cast<std::size_t>(i)].visibleText = longText;
    tweets[static_cast<std::size_t>(i)].entities.userMentions = {data::UserMentionData{.handle = "bob"}};
  }
  ulo::Preferences plain(store_);
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The line limit and the action order reach cards when they are built again: a change of a setting the
  // cards follow (select to copy) builds those on screen again.
  const auto buildAgain = [&] {
    auto& general = container_->read(generalPreferencesProvider.notifier());
    general.setListCopyMode(!container_->read(generalPreferencesProvider).listCopyMode);
  };
  const std::vector<Change> changes = {
      {"a line limit (the long cards shrink and offer show more)",
       [&] {
         (void)plain.setInt("list_max_line", 3);
         buildAgain();
       }},
      {"the absolute time", [&] { (void)plain.setBool("showAbsoluteTime", true); }},
      {"no action buttons",
       [&] {
         (void)plain.setStringList("listBottomActionButton", {});
         buildAgain();
       }},
      {"no line limit again (the long cards grow)",
       [&] {
         (void)plain.setInt("list_max_line", 0);
         buildAgain();
       }},
      {"a line limit and two buttons at once",
       [&] {
         (void)plain.setInt("list_max_line", 4);
         (void)plain.setStringList("listBottomActionButton", {"share", "favorite"});
         buildAgain();
       }},
  };
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "deferred builds" : "direct builds");
    (void)plain.setInt("list_max_line", 0);
    (void)plain.remove("showAbsoluteTime");
    (void)plain.remove("listBottomActionButton");
    TweetListOptions options;
    options.card.theme = &theme().themeData();
    options.deferredBuild = deferred;
    if (page_ != nullptr) window_.remove();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    page_->get_style_context()->add_class("brindle-scaffold");
    auto* list = Gtk::manage(new TweetList(*container_, tweets, options));
    page_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
    window_.set_size_request(kCardWidth + 32, 1400);
    window_.add(*page_);
    window_.show_all();
    settle();
    // Every frame painted while the list settles, not only the last one: a row that grew must not be
    // painted over the next one even for a frame.
    std::vector<std::string> overlapsPainted;
    std::function<void()> onPaint = [&] {
      const auto rows = rowsOf(*list);
      for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        if (rows[r + 1].second.get_y() < rows[r].second.get_y() + rows[r].second.get_height()) {
          overlapsPainted.push_back("item " + std::to_string(rows[r].first));
        }
      }
    };
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
    ASSERT_NE(clock, nullptr);
    const gulong painted = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](std::function<void()>* f) { (*f)(); }), &onPaint);
    for (const Change& change : changes) {
      SCOPED_TRACE(change.name);
      overlapsPainted.clear();
      change.apply();
      settle();
      EXPECT_EQ(overlapsPainted, std::vector<std::string>{});
      const auto rows = rowsOf(*list);
      EXPECT_GE(rows.size(), 9u) << "the rows a screen shows are built";
      for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        const Gtk::Allocation& row = rows[r].second;
        EXPECT_GE(rows[r + 1].second.get_y(), row.get_y() + row.get_height()) << "item " << rows[r].first;
        auto* card = gtk::find<TweetCard>(*list->itemWidget(rows[r].first), [](TweetCard&) { return true; });
        if (card == nullptr) continue;  // a gap
        int minimum = 0, natural = 0;
        card->get_preferred_height_for_width(card->get_allocated_width(), minimum, natural);
        EXPECT_EQ(card->get_allocated_height(), natural) << "item " << rows[r].first << ": drawn at its own height";
        EXPECT_LE(card->get_allocated_height(), row.get_height()) << "item " << rows[r].first;
      }
    }
    g_signal_handler_disconnect(clock, painted);
    sheet_.draw(std::string("tweet-polish-list-settings-") + (deferred ? "deferred-" : "") + variant() + ".png");
  }
}

// A button with the count as a label of the small body style, as action buttons were made before they
// drew their counts themselves: after the glyph's room, centred with it, at least as high as the glyph.
Gtk::Button* labelledButton(const std::string& count, int iconSize, const std::string& activeClass) {
  auto* button = Gtk::manage(new Gtk::Button());
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("tweet-action");
  if (!activeClass.empty()) button->get_style_context()->add_class(activeClass);
  auto* label = Gtk::manage(new Gtk::Label(count));
  label->get_style_context()->add_class("body-small");
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_size_request(-1, iconSize);
  label->set_margin_start(iconSize + GlyphButton::kSpacing);
  button->add(*label);
  return button;
}

// The count a button draws itself reads as that label did: the button measures as wide and high, and is
// drawn to the same pixels (no glyph here: a name the icon theme does not have), left to right and right
// to left, off and in a like's colour, at rest and under the pointer, with room to spare or none, and a
// count changed in place measures anew.
TEST_P(TweetCardPolish, AButtonsOwnCountIsMeasuredPlacedAndDrawnAsTheLabelItReplaces) {
  struct Case {
    const char* name;
    std::string count, before;  // `before`: the count shown first, changed to `count` once drawn
    std::string activeClass;
    Gtk::TextDirection direction = Gtk::TEXT_DIR_LTR;
    Gtk::StateFlags state = Gtk::STATE_FLAG_NORMAL;
    int width = 240;  // the row's, for both buttons; 0: their own widths
  };
  const std::vector<Case> cases = {
      {"one digit", "7", "", ""},
      {"thousands", "1.2K", "", ""},
      {"long", "12,345,678", "", "", Gtk::TEXT_DIR_LTR, Gtk::STATE_FLAG_NORMAL, 0},
      {"liked", "42", "", "favorite"},
      {"retweeted", "42", "", "retweet"},
      {"bookmarked", "3", "", "bookmark-active"},
      {"right to left", "1.2K", "", "", Gtk::TEXT_DIR_RTL},
      {"right to left, liked", "13", "", "favorite", Gtk::TEXT_DIR_RTL},
      {"under the pointer", "9", "", "", Gtk::TEXT_DIR_LTR, Gtk::STATE_FLAG_PRELIGHT},
      {"grown in place", "12,345", "7", ""},
      {"shrunk in place", "8", "1,024", "favorite"},
  };
  constexpr int kIconSize = 18;
  if (page_ != nullptr) window_.remove();
  page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  page_->get_style_context()->add_class("tweet-card");
  std::vector<std::pair<GlyphButton*, Gtk::Button*>> pairs;
  for (const Case& c : cases) {
    auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0));
    row->set_homogeneous(true);
    if (c.width > 0) row->set_size_request(c.width, -1);
    row->set_halign(Gtk::ALIGN_START);
    auto* own = Gtk::manage(new GlyphButton("murmel-no-such-glyph", kIconSize));
    own->get_style_context()->add_class("tweet-action");
    if (!c.activeClass.empty()) own->get_style_context()->add_class(c.activeClass);
    own->setCount(c.before.empty() ? c.count : c.before);
    Gtk::Button* labelled = labelledButton(c.count, kIconSize, c.activeClass);
    row->pack_start(*own, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*labelled, Gtk::PACK_EXPAND_WIDGET);
    row->set_direction(c.direction);
    // Clear of the card's rounded corners.
    row->set_margin_start(24);
    row->set_margin_end(24);
    if (pairs.empty()) row->set_margin_top(24);
    if (pairs.size() + 1 == cases.size()) row->set_margin_bottom(24);
    page_->pack_start(*row, Gtk::PACK_SHRINK);
    pairs.emplace_back(own, labelled);
  }
  window_.add(*page_);
  window_.show_all();
  settle();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].before.empty()) pairs[i].first->setCount(cases[i].count);
    pairs[i].first->set_state_flags(cases[i].state, false);
    pairs[i].second->set_state_flags(cases[i].state, false);
  }
  settle();
  const auto drawn = gtk::drawToPng(window_, "tweet-polish-own-counts-" + variant() + ".png");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto& [own, labelled] = pairs[i];
    EXPECT_EQ(own->count(), cases[i].count);
    int ownMinimum = 0, ownNatural = 0, minimum = 0, natural = 0;
    own->get_preferred_width(ownMinimum, ownNatural);
    labelled->get_preferred_width(minimum, natural);
    EXPECT_EQ(ownMinimum, minimum);
    EXPECT_EQ(ownNatural, natural);
    own->get_preferred_height(ownMinimum, ownNatural);
    labelled->get_preferred_height(minimum, natural);
    EXPECT_EQ(ownMinimum, minimum);
    EXPECT_EQ(ownNatural, natural);
    const Gdk::Rectangle a = boxIn(*own, window_), b = boxIn(*labelled, window_);
    ASSERT_EQ(a.get_width(), b.get_width());
    ASSERT_EQ(a.get_height(), b.get_height());
    int differing = 0, inked = 0;
    const ulo::Color ground = pixel(drawn, a.get_x(), a.get_y());
    for (int y = 0; y < a.get_height(); ++y) {
      for (int x = 0; x < a.get_width(); ++x) {
        const ulo::Color mine = pixel(drawn, a.get_x() + x, a.get_y() + y);
        differing += distance(mine, pixel(drawn, b.get_x() + x, b.get_y() + y)) != 0;
        inked += distance(mine, ground) > 60;
      }
    }
    EXPECT_EQ(differing, 0) << "of " << a.get_width() * a.get_height();
    EXPECT_GT(inked, 10) << "the count is drawn";
    // A screen reader hears what the button does from its name, and the count as its description.
    EXPECT_EQ(own->get_accessible()->get_description(), cases[i].count);
  }
}

// A button keeps the size it measured through a change of colours (GTK measures again any widget whose
// own text context sees its colour change, and every button of every card in view did on a change of
// theme), and measures again when its count's font changes.
TEST_P(TweetCardPolish, AButtonsCountIsMeasuredAgainForANewFontButNotForNewColours) {
  class Counted : public GlyphButton {
   public:
    using GlyphButton::GlyphButton;
    mutable int measured = 0;

   protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override {
      ++measured;
      GlyphButton::get_preferred_width_vfunc(minimum, natural);
    }
  };
  struct Added {
    Glib::RefPtr<Gtk::CssProvider> provider;
    ~Added() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider); }
  };
  if (page_ != nullptr) window_.remove();
  page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  page_->get_style_context()->add_class("tweet-card");
  auto* button = Gtk::manage(new Counted("murmel-no-such-glyph", 18));
  button->get_style_context()->add_class("tweet-action");
  button->setCount("1.2K");
  page_->pack_start(*button, Gtk::PACK_SHRINK);
  window_.add(*page_);
  window_.show_all();
  settle();
  int minimum = 0, before = 0;
  button->get_preferred_width(minimum, before);

  button->measured = 0;
  EXPECT_TRUE(sheet_.apply(GetParam() ? testing::builtInLightTheme() : testing::builtInDarkTheme()));
  settle();
  EXPECT_EQ(button->measured, 0) << "new colours measure nothing";

  // A larger text, as the text size preference gives it: to the button and to its count. (GTK tells a
  // widget of a new style only when its own style changed.)
  auto larger = Gtk::CssProvider::create();
  larger->load_from_data(".tweet-action, .body-small { font-size: 30px; }");
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), larger, GTK_STYLE_PROVIDER_PRIORITY_USER);
  const Added added{larger};
  settle();
  EXPECT_GT(button->measured, 0);
  int after = 0;
  button->get_preferred_width(minimum, after);
  EXPECT_GT(after, before) << "the larger count takes more room";
}

// The pixels of `button`'s box that differ from the card, in `part` of it (button coordinates).
std::vector<bool> inkIn(const Cairo::RefPtr<Cairo::ImageSurface>& drawn, Gtk::Widget& window, Gtk::Button& button,
                        const Gdk::Rectangle& part) {
  const Gdk::Rectangle box = boxIn(button, window);
  const ulo::Color card = pixel(drawn, box.get_x() + 1, box.get_y() + 1);
  std::vector<bool> ink;
  for (int y = part.get_y(); y < part.get_y() + part.get_height(); ++y) {
    for (int x = part.get_x(); x < part.get_x() + part.get_width(); ++x) {
      ink.push_back(distance(pixel(drawn, box.get_x() + x, box.get_y() + y), card) >= 60);
    }
  }
  return ink;
}

TEST_P(TweetCardPolish, RepliesAndReplyDrawTheirOwnGlyphsBothCountAndADoneCountIsBold) {
  LegacyTweetData off = makeTweet("9001", "Not liked.");
  LegacyTweetData on = makeTweet("9002", "Liked.");
  for (LegacyTweetData* t : {&off, &on}) t->replyCount = t->favoriteCount = t->retweetCount = 888;
  on.favorited = on.retweeted = true;
  // Both reply buttons in one row (a list's cards offer the replies, the detail page's the reply).
  using A = TweetCardActionElement;
  const TweetCardConfig& base = kDefaultTweetCardConfig();
  const TweetCardConfig config = base.copyWith(base.elements, std::vector<A>{A::showReplies, A::reply, A::favorite, A::retweet});
  TweetCardOptions options;
  options.config = &config;
  const std::vector<TweetCard*> cards = show({off, on}, options);
  const auto drawn = sheet_.draw("tweet-polish-action-glyphs-" + variant() + ".png");

  // A speech bubble and a reply arrow: the two glyphs differ in a good part of their pixels.
  auto* replies = dynamic_cast<GlyphButton*>(actionButton(*cards[0], "Replies"));
  auto* reply = dynamic_cast<GlyphButton*>(actionButton(*cards[0], "Reply"));
  ASSERT_TRUE(replies != nullptr && reply != nullptr);
  const std::vector<bool> bubble = inkIn(drawn, window_, *replies, replies->iconBox());
  const std::vector<bool> arrow = inkIn(drawn, window_, *reply, reply->iconBox());
  ASSERT_EQ(bubble.size(), arrow.size());
  int inked = 0, apart = 0;
  for (std::size_t i = 0; i < bubble.size(); ++i) {
    inked += bubble[i] || arrow[i];
    apart += bubble[i] != arrow[i];
  }
  EXPECT_GT(inked, 10) << "no glyph drawn";
  EXPECT_GT(apart, inked / 3) << "replies and reply draw the same glyph (" << apart << " of " << inked << " apart)";

  // Both reply buttons count the replies.
  for (GlyphButton* button : {replies, reply}) {
    SCOPED_TRACE(button->get_accessible()->get_name());
    EXPECT_EQ(button->count(), "888");
    const std::vector<bool> count = inkIn(drawn, window_, *button, button->countBox());
    EXPECT_GT(std::count(count.begin(), count.end(), true), 10) << "the count is not drawn";
  }

  // The same count set bold while done (liked, retweeted), and drawn so: more ink than while not. (At
  // the count's 11 px, in the dark theme's like and retweet colours, bold gains less ink than a fixed
  // share; its weight is what tells.)
  for (const auto& [offTooltip, onTooltip] : {std::pair{"Like", "Unlike"}, std::pair{"Retweet", "Undo retweet"}}) {
    SCOPED_TRACE(offTooltip);
    auto* normal = dynamic_cast<GlyphButton*>(actionButton(*cards[0], offTooltip));
    auto* done = dynamic_cast<GlyphButton*>(actionButton(*cards[1], onTooltip));
    ASSERT_TRUE(normal != nullptr && done != nullptr);
    const std::vector<bool> normalInk = inkIn(drawn, window_, *normal, normal->countBox());
    const std::vector<bool> doneInk = inkIn(drawn, window_, *done, done->countBox());
    const auto normalPixels = std::count(normalInk.begin(), normalInk.end(), true);
    const auto donePixels = std::count(doneInk.begin(), doneInk.end(), true);
    EXPECT_GT(normalPixels, 10);
    EXPECT_GT(donePixels, normalPixels) << "done " << donePixels << ", not done " << normalPixels;
    EXPECT_EQ(done->countFont().get_weight(), Pango::WEIGHT_BOLD);
    EXPECT_NE(normal->countFont().get_weight(), Pango::WEIGHT_BOLD);
  }
}

TEST_P(TweetCardPolish, TranslateShowsTheOneTranslateGlyphTheSettingsShowToo) {
  LegacyTweetData german = makeTweet("9003", "Guten Morgen, wie geht es dir?");
  german.lang = "de";
  using A = TweetCardActionElement;
  const TweetCardConfig& base = kDefaultTweetCardConfig();
  const TweetCardConfig config = base.copyWith(base.elements, std::vector<A>{A::translate});
  TweetCardOptions options;
  options.config = &config;
  const std::vector<TweetCard*> cards = show({german}, options);
  auto* translate = dynamic_cast<GlyphButton*>(actionButton(*cards[0], "Translate"));
  ASSERT_NE(translate, nullptr);
  // The settings' translation rows and the action buttons' order page name it by this glyph.
  EXPECT_EQ(translate->iconShown(), ulo::iconName(ulo::UloIcon::translate));
}

INSTANTIATE_TEST_SUITE_P(Themes, TweetCardPolish, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace murmel::tweet
