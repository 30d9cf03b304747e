// A change of theme while a list of cards is open: the cards far out of the list's view keep their content
// out of the restyle, nothing in the list moves, and a card scrolled into view afterwards looks exactly as
// one built in the new theme. The far cards put their content away already once the list is painted or a
// scroll has settled, and look as before when they come back; a list that builds only the cards near its
// view leaves that to the change of theme. Screenshots: test-artifacts/tweet-restyle-*.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/picture_loader.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/widgets/deferred_style_box.h"

namespace murmel::tweet {
namespace {

namespace gtk = testing::gtk;
using data::LegacyTweetData;

constexpr int kViewWidth = 520, kViewHeight = 500;

LegacyTweetData makeTweet(int i) {
  LegacyTweetData t;
  t.originalId = t.id = std::to_string(4200 + i);
  // Texts of one to four lines, so the cards differ in height.
  t.text = "Card " + std::to_string(i) + ": ";
  for (int line = 0; line <= i % 4; ++line) t.text += "a sentence long enough to fill most of one line here. ";
  t.visibleText = t.text;
  t.user = data::UserData{.id = "7", .name = "Ada Lovelace", .screenName = "ada"};
  t.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() -
                                                                        std::chrono::minutes(12));
  t.favoriteCount = 12;
  return t;
}

Gdk::Rectangle boxIn(Gtk::Widget& widget, Gtk::Widget& root) {
  int x = 0, y = 0;
  EXPECT_TRUE(widget.translate_coordinates(root, 0, 0, x, y));
  return {x, y, widget.get_allocated_width(), widget.get_allocated_height()};
}

bool same(const Gdk::Rectangle& a, const Gdk::Rectangle& b) {
  return a.get_x() == b.get_x() && a.get_y() == b.get_y() && a.get_width() == b.get_width() &&
         a.get_height() == b.get_height();
}

// Pixels that differ between two drawings of the same size, in their `columns` leftmost columns (all when
// negative).
int differingPixels(const Cairo::RefPtr<Cairo::ImageSurface>& a, const Cairo::RefPtr<Cairo::ImageSurface>& b,
                    int columns = -1) {
  if (a->get_width() != b->get_width() || a->get_height() != b->get_height()) return a->get_width() * a->get_height();
  const int width = columns < 0 ? a->get_width() : std::min(columns, a->get_width());
  int n = 0;
  for (int y = 0; y < a->get_height(); ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(a->get_data() + y * a->get_stride());
    const auto* rb = reinterpret_cast<const std::uint32_t*>(b->get_data() + y * b->get_stride());
    for (int x = 0; x < width; ++x) n += ra[x] != rb[x];
  }
  return n;
}

// The services a card reads, all offline.
std::unique_ptr<state::ProviderContainer> offlineContainer(const testing::TempDir& dir) {
  return std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
      pictureLoaderProvider.overrideWithValue(testing::pictureLoader(
          dir / "images", [](const std::string&) { return testing::gradientPng(96, 96, {0.2, 0.5, 0.8}, {0.9, 0.6, 0.3}); })),
      tweetServiceProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTweetService>()),
      tweetTranslatorProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTranslator>()),
      sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir.path() / "prefs.json")),
  });
}

enum class Layout { column, grid };

class TweetCardRestyle : public ::testing::TestWithParam<Layout> {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  TweetCardRestyle() : container_(offlineContainer(dir_)) {}
  ~TweetCardRestyle() override {
    if (scroller_ != nullptr) window_.remove();
    testing::runUntilIdle();
  }

  // 16 cards in a scrolled view of kViewWidth x kViewHeight, in the sheet of `theme`; the cards take
  // their theme data from the light theme whatever the sheet, as cards built before a change do.
  void build(const BrindleTheme& theme) {
    if (scroller_ != nullptr) window_.remove();
    cards_.clear();
    EXPECT_TRUE(sheet_.apply(theme));
    scroller_ = std::make_unique<Gtk::ScrolledWindow>();
    scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_->set_size_request(kViewWidth, kViewHeight);
    Gtk::Container* list = nullptr;
    if (GetParam() == Layout::grid) {
      // As the widest lists lay cards out: a grid, each card holding a width of its own.
      auto* flow = Gtk::make_managed<Gtk::FlowBox>();
      flow->set_min_children_per_line(2);
      flow->set_selection_mode(Gtk::SELECTION_NONE);
      list = flow;
    } else {
      list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    }
    list->get_style_context()->add_class("brindle-scaffold");
    TweetCardOptions options;
    options.theme = &testing::builtInLightTheme().themeData();
    options.isFromList = true;
    for (int i = 0; i < 16; ++i) {
      auto* card = Gtk::make_managed<TweetCard>(*container_, makeTweet(i), options);
      if (GetParam() == Layout::grid) card->set_size_request(220, -1);
      list->add(*card);
      cards_.push_back(card);
    }
    scroller_->add(*list);
    list_ = list;
    window_.add(*scroller_);
    window_.show_all();
    settle();
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      testing::runUntilIdle();
      gtk::waitForPaint(window_);
    }
  }

  void scrollToEnd() {
    auto adjustment = scroller_->get_vadjustment();
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    settle();
  }

  // Which cards lie below the view at the top of the list.
  std::vector<bool> farBelow(const std::vector<Gdk::Rectangle>& places) {
    std::vector<bool> out;
    for (const Gdk::Rectangle& place : places) out.push_back(place.get_y() >= kViewHeight);
    return out;
  }

  std::vector<bool> deferredCards() const {
    std::vector<bool> out;
    for (const TweetCard* card : cards_) out.push_back(card->contentDeferred());
    return out;
  }

  std::vector<Gdk::Rectangle> places() {
    std::vector<Gdk::Rectangle> out;
    for (TweetCard* card : cards_) out.push_back(boxIn(*card, *list_));
    return out;
  }

  int deferred() const {
    int n = 0;
    for (const TweetCard* card : cards_) n += card->contentDeferred();
    return n;
  }

  testing::TempDir dir_;
  std::unique_ptr<state::ProviderContainer> container_;
  Gtk::OffscreenWindow window_;
  testing::ThemedSheet sheet_{window_};
  std::unique_ptr<Gtk::ScrolledWindow> scroller_;
  Gtk::Container* list_ = nullptr;
  std::vector<TweetCard*> cards_;
};

TEST_P(TweetCardRestyle, CardsOutOfViewSitOutASwitchWithoutMovingAndComeBackInTheNewTheme) {
  const std::string variant = GetParam() == Layout::grid ? "grid" : "column";
  build(testing::builtInLightTheme());
  const std::vector<Gdk::Rectangle> before = places();
  ASSERT_GT(before.back().get_y(), kViewHeight * 2) << "the list reaches well past the view and its margin";
  sheet_.draw("tweet-restyle-" + variant + "-light.png");

  EXPECT_TRUE(sheet_.apply(testing::builtInDarkTheme()));
  settle();
  sheet_.draw("tweet-restyle-" + variant + "-switched.png");
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    SCOPED_TRACE(i);
    // The cards in view restyle at once; those below it wait.
    EXPECT_EQ(cards_[i]->contentDeferred(), before[i].get_y() >= kViewHeight);
    EXPECT_TRUE(same(boxIn(*cards_[i], *list_), before[i])) << "the list did not move";
  }
  EXPECT_GT(deferred(), 0);

  scrollToEnd();
  EXPECT_FALSE(cards_.back()->contentDeferred());
  const std::vector<Gdk::Rectangle> after = places();
  for (std::size_t i = 0; i < cards_.size(); ++i) EXPECT_TRUE(same(after[i], before[i])) << "card " << i;
  const auto switched = sheet_.draw("tweet-restyle-" + variant + "-switched-end.png");

  // The same list built in the dark theme from the start, at the same place.
  build(testing::builtInDarkTheme());
  scrollToEnd();
  const auto atOnce = sheet_.draw("tweet-restyle-" + variant + "-dark-end.png");
  EXPECT_EQ(differingPixels(switched, atOnce), 0) << "a card shown after the switch looks as one styled at once";
}

TEST_P(TweetCardRestyle, ACardsOwnNewStyleReachesItWhenItComesIntoView) {
  const std::string variant = GetParam() == Layout::grid ? "grid" : "column";
  // A sheet that changes the card itself, not only what it holds: a faded card is drawn through its
  // own opacity, which the toolkit takes from the card's style.
  auto faded = Gtk::CssProvider::create();
  faded->load_from_data(".tweet-card { opacity: 0.5; }");
  struct Added {
    Glib::RefPtr<Gtk::CssProvider> provider;
    ~Added() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider); }
  };
  build(testing::builtInLightTheme());
  ASSERT_TRUE(cards_.back()->contentDeferred());
  ulo::DeferredStyleBox::sheetChanging();
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), faded, GTK_STYLE_PROVIDER_PRIORITY_USER);
  const Added added{faded};
  settle();
  EXPECT_TRUE(cards_.back()->contentDeferred());
  scrollToEnd();
  EXPECT_FALSE(cards_.back()->contentDeferred());
  const auto switched = sheet_.draw("tweet-restyle-" + variant + "-faded-end.png");

  build(testing::builtInLightTheme());
  scrollToEnd();
  EXPECT_EQ(differingPixels(switched, sheet_.draw("tweet-restyle-" + variant + "-faded-at-once-end.png")), 0)
      << "a card shown after the change looks as one styled at once";
}

TEST_P(TweetCardRestyle, AStillListPutsAwayItsFarCardsBeforeAnyChangeAndShowsThemUnchanged) {
  const std::string variant = GetParam() == Layout::grid ? "grid" : "column";
  build(testing::builtInLightTheme());
  const std::vector<Gdk::Rectangle> before = places();
  // Painted once, the list hides what lies past the view and its margin: a change of theme, or the
  // window losing the focus, restyles only what is near the view.
  EXPECT_EQ(deferredCards(), farBelow(before));
  EXPECT_GT(deferred(), 0);
  const auto top = sheet_.draw("tweet-restyle-" + variant + "-still-top.png");

  scrollToEnd();
  EXPECT_FALSE(cards_.back()->contentDeferred());
  // Once the scroll has settled, the cards now far above the view go too.
  EXPECT_TRUE(testing::runUntil([&] { return cards_.front()->contentDeferred(); }));
  EXPECT_FALSE(cards_.back()->contentDeferred());
  for (std::size_t i = 0; i < cards_.size(); ++i) EXPECT_TRUE(same(boxIn(*cards_[i], *list_), before[i])) << "card " << i;

  scroller_->get_vadjustment()->set_value(0);
  settle();
  EXPECT_FALSE(cards_.front()->contentDeferred());
  // Left of the scroll indicator, which a scroll brings up.
  EXPECT_EQ(differingPixels(sheet_.draw("tweet-restyle-" + variant + "-still-back.png"), top, kViewWidth - 16), 0)
      << "cards shown again look as they did before they were put away";
}

TEST_P(TweetCardRestyle, TheKeyboardFocusKeepsACardAndShowsTheOneItMovesInto) {
  build(testing::builtInLightTheme());
  // The reader put the focus in the last card and scrolled back up.
  auto* focused = gtk::find<Gtk::Button>(*cards_.back(), [](Gtk::Button& b) { return b.get_can_focus(); });
  ASSERT_NE(focused, nullptr);
  ASSERT_TRUE(cards_.back()->contentDeferred()) << "put away once the list was painted";
  window_.set_focus(*focused);
  EXPECT_FALSE(cards_.back()->contentDeferred()) << "the focus put straight on a widget inside shows the card";
  EXPECT_EQ(window_.get_focus(), focused);
  settle();
  scroller_->get_vadjustment()->set_value(0);
  settle();
  EXPECT_TRUE(sheet_.apply(testing::builtInDarkTheme()));
  settle();
  EXPECT_FALSE(cards_.back()->contentDeferred()) << "a card holding the focus is never deferred";
  TweetCard& next = *cards_[cards_.size() - 2];
  ASSERT_TRUE(next.contentDeferred());
  EXPECT_TRUE(next.child_focus(Gtk::DIR_TAB_FORWARD)) << "the focus finds the card, then its hidden content's buttons";
  EXPECT_FALSE(next.contentDeferred());
  EXPECT_TRUE(window_.get_focus() == &next || (window_.get_focus() != nullptr && window_.get_focus()->is_ancestor(next)));
}

TEST_P(TweetCardRestyle, ANewWidthShowsTheContentMeasuredForIt) {
  build(testing::builtInLightTheme());
  EXPECT_TRUE(sheet_.apply(testing::builtInDarkTheme()));
  settle();
  ASSERT_GT(deferred(), 0);
  // Narrower cards in a column, more of them side by side in a grid: their texts take more lines.
  scroller_->set_size_request(GetParam() == Layout::grid ? kViewWidth + 180 : kViewWidth - 120, kViewHeight);
  settle();
  for (TweetCard* card : cards_) {
    SCOPED_TRACE(card->shown().id);
    EXPECT_FALSE(card->contentDeferred());
    // The height the content asks for at its new width, not the one held at the old.
    int minimum = 0, natural = 0;
    card->get_child()->get_preferred_height_for_width(card->get_allocated_width(), minimum, natural);
    EXPECT_GE(card->get_allocated_height(), natural);
  }
}

// A list that builds only the cards near its view (700 pixels past it) and frees the others.
class TweetCardRestyleLazyList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  TweetCardRestyleLazyList() : container_(offlineContainer(dir_)) {
    EXPECT_TRUE(sheet_.apply(testing::builtInLightTheme()));
    TweetCardOptions options;
    options.theme = &testing::builtInLightTheme().themeData();
    options.isFromList = true;
    view_ = Gtk::make_managed<ulo::LazySliverView>([this, options](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
      return std::make_unique<TweetCard>(*container_, makeTweet(static_cast<int>(i)), options);
    });
    view_->set_size_request(kViewWidth, kViewHeight);
    view_->setCount(40);
    window_.add(*view_);
    window_.show_all();
    settle();
    view_->get_child()->signal_size_allocate().connect([this](Gtk::Allocation&) { ++layouts_; });
  }
  ~TweetCardRestyleLazyList() override {
    window_.remove();
    testing::runUntilIdle();
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      testing::runUntilIdle();
      gtk::waitForPaint(window_);
    }
  }

  // The cards built now, with their places in the view.
  std::vector<std::pair<TweetCard*, Gdk::Rectangle>> built() {
    std::vector<std::pair<TweetCard*, Gdk::Rectangle>> out;
    for (std::size_t i = *view_->firstLaidOutIndex(); i <= *view_->lastLaidOutIndex(); ++i) {
      if (auto* card = dynamic_cast<TweetCard*>(view_->itemWidget(i))) out.emplace_back(card, boxIn(*card, *view_));
    }
    return out;
  }

  // Of the cards built, those out of the view, and those of them put away.
  std::pair<int, int> farAndDeferred() {
    int far = 0, deferred = 0;
    for (const auto& [card, place] : built()) {
      if (place.get_y() < kViewHeight && place.get_y() + place.get_height() > 0) continue;
      ++far;
      deferred += card->contentDeferred();
    }
    return {far, deferred};
  }

  // Past the time a scroll takes to settle, on the clock the boxes wait on: what a settled scroll would
  // put away is put away now.
  void pastSettling() {
    clock_.advance(std::chrono::seconds(1));
    settle();
  }

  // Installed first: the boxes' wait for a settled scroll runs on it.
  testing::InstalledFakeClock clock_{std::chrono::system_clock::now()};
  testing::TempDir dir_;
  std::unique_ptr<state::ProviderContainer> container_;
  Gtk::OffscreenWindow window_;
  testing::ThemedSheet sheet_{window_};
  ulo::LazySliverView* view_ = nullptr;
  int layouts_ = 0;
};

TEST_F(TweetCardRestyleLazyList, KeepsItsFarCardsWhileScrollingAndPutsThemAwayOnAChangeOfTheme) {
  // Beside it, a list that builds every card: the first of them, scrolled out of view, is put away once
  // the scroll has settled, which shows that the wait for a settled scroll has run its course.
  Gtk::OffscreenWindow plainWindow;
  Gtk::ScrolledWindow plain;
  plain.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  plain.set_size_request(kViewWidth, kViewHeight);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  TweetCardOptions options;
  options.theme = &testing::builtInLightTheme().themeData();
  options.isFromList = true;
  for (int i = 0; i < 8; ++i) column->add(*Gtk::make_managed<TweetCard>(*container_, makeTweet(i), options));
  auto* first = dynamic_cast<TweetCard*>(column->get_children().front());
  plain.add(*column);
  plainWindow.add(plain);
  plainWindow.show_all();
  plainWindow.unset_focus();  // a card holding the focus is kept whatever its place
  gtk::waitForPaint(plainWindow);
  settle();
  ASSERT_FALSE(first->contentDeferred()) << "in view";

  ASSERT_GT(farAndDeferred().first, 0) << "the list builds cards past the view and its margin";
  // Painted and still, the list keeps every card's content.
  pastSettling();
  EXPECT_EQ(farAndDeferred().second, 0);
  EXPECT_EQ(layouts_, 0) << "nothing was put away and laid out again";

  // Both scrolled a step at a time, as a reader does, then still.
  for (int step = 1; step <= 4; ++step) {
    view_->jumpTo(step * 150.0);
    plain.get_vadjustment()->set_value(step * 150.0);
    settle();
    gtk::waitForPaint(plainWindow);
  }
  ASSERT_LT(first->get_allocation().get_y() + first->get_allocated_height(), plain.get_vadjustment()->get_value());
  EXPECT_FALSE(first->contentDeferred()) << "kept while the scroll may still go on";
  pastSettling();
  EXPECT_TRUE(first->contentDeferred()) << "put away once the scroll has settled";
  EXPECT_EQ(farAndDeferred().second, 0) << "a settled scroll puts nothing of the lazy list away";

  const auto before = built();
  EXPECT_TRUE(sheet_.apply(testing::builtInDarkTheme()));
  settle();
  const auto [far, deferred] = farAndDeferred();
  EXPECT_GT(far, 0);
  EXPECT_EQ(deferred, far) << "the change of theme puts every far card away";
  const auto after = built();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    EXPECT_TRUE(same(after[i].second, before[i].second)) << "card " << i << " did not move";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TweetCardRestyle, ::testing::Values(Layout::column, Layout::grid),
                         [](const ::testing::TestParamInfo<Layout>& param) { return param.param == Layout::grid ? "grid" : "column"; });

}  // namespace
}  // namespace murmel::tweet
