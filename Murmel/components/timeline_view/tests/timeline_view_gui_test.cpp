// The timeline view on a display, driven by a scripted timeline: each state's screen, loading older
// tweets at the end (and not again and again when a load returns at once), retry, the count on the
// scroll-to-top button, the seen-tweet report; screenshots of the list in the light and the dark theme.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <deque>

#include "murmel/async/delay.h"
#include "murmel/async/promise.h"
#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline_view/timeline_view.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/image/image_loader.h"
#include "ulo/sliver/load_more.h"

namespace murmel::timeline_view {
namespace {

namespace gtk = testing::gtk;
using timeline::TimelinePage;
using timeline::TimelineState;

// A timeline whose pages the test hands out one by one.
class ScriptedTimeline : public timeline::TimelineNotifier {
 public:
  explicit ScriptedTimeline(state::Ref& ref) : TimelineNotifier(ref) { start(); }
  std::deque<std::pair<std::optional<std::string>, async::Promise<TimelinePage>>> calls;

  void answer(std::size_t i, TimelinePage page) { calls.at(i).second.setValue(std::move(page)); }
  void fail(std::size_t i) { calls.at(i).second.setError(std::make_exception_ptr(std::runtime_error("503"))); }

 protected:
  async::Task<TimelinePage> request(std::optional<std::string> cursor, timeline::VisibleTweetIds) override {
    calls.emplace_back(cursor, async::Promise<TimelinePage>());
    auto future = calls.back().second.future();
    co_return co_await future;
  }
};

const state::StateNotifierProvider<ScriptedTimeline> scriptedProvider(
    [](state::Ref& ref) { return std::make_unique<ScriptedTimeline>(ref); }, {.name = "ScriptedTimeline"});

// The captured list timeline's entries, split into pages.
std::vector<tarvix::TweetApiUtils> capturedEntries() {
  auto records = data_test::captureRecords({"twscrape/raw_list_timeline.json", data_test::PageKind::list});
  std::erase_if(records, [](const tarvix::TweetApiUtils& r) { return !r.tweet; });
  return records;
}

TimelinePage pageOf(std::vector<tarvix::TweetApiUtils> entries, std::string bottom) {
  TimelinePage p;
  p.tweets = std::move(entries);
  p.topCursor = "top";
  p.bottomCursor = std::move(bottom);
  return p;
}

Gtk::Button* buttonReading(Gtk::Widget& root, const std::string& text) {
  return gtk::find<Gtk::Button>(root, [&](Gtk::Button& b) { return gtk::findLabel(b, text) != nullptr; });
}

class TimelineViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk::initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  TimelineViewTest() {
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()),
        timeline::localDatabaseProvider.overrideWithValue(database),
        pictureLoaderProvider.overrideWithValue(testing::pictureLoader(dir / "images", [](const std::string& url) {
          const double shade = static_cast<double>(std::hash<std::string>{}(url) % 100) / 100;
          return testing::gradientPng(320, 200, {0.3, 0.5, shade}, {shade, 0.7, 0.9});
        })),
        tweet::tweetServiceProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTweetService>()),
    });
    EXPECT_TRUE(css.apply(light));
  }
  ~TimelineViewTest() override {
    window.remove();
    view.reset();
    container.reset();
    testing::runUntilIdle();
  }

  void open(TimelineViewOptions options = {}) {
    view = std::make_unique<TimelineView>(*container, light.themeData(), timelineSource(*container, scriptedProvider),
                                          std::move(options));
    window.set_default_size(520, 800);
    showView();
  }
  // A view not yet in the window that waits for its first frame, or not.
  void makeWaiting(bool afterFirstFrame) {
    TimelineViewOptions options;
    options.loadedAfterFirstFrame = afterFirstFrame;
    view = std::make_unique<TimelineView>(*container, light.themeData(), timelineSource(*container, scriptedProvider),
                                          std::move(options));
  }
  void showView() {
    window.add(*view);
    window.show_all();
    settle();
  }
  void closeView() {
    window.remove();
    view.reset();
    testing::runUntilIdle();
  }
  void settle() {
    testing::runUntilIdle();
    view->list().layoutNow();
    gtk::waitForPaint(window);
    testing::runUntilIdle();
  }
  ScriptedTimeline& timeline() { return container->read(scriptedProvider.notifier()); }
  void begin(async::Task<void> task) {
    scope.fireAndForget(std::move(task));
    settle();
  }
  void waitFor(const std::function<bool()>& done) {
    ASSERT_TRUE(testing::runUntil(done));
    settle();
  }
  std::size_t requests() { return timeline().calls.size(); }
  // Scrolls to the very end (card heights settle as deferred cards are built).
  void toEnd() {
    for (int i = 0; i < 5; ++i) {
      view->list().jumpTo(view->list().metrics().maxScrollExtent);
      settle();
    }
  }

  testing::TempDir dir;
  testing::InstalledFakeClock clock;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  BrindleThemeCssProvider css;
  const BrindleTheme& light = testing::builtInLightTheme();
  const BrindleTheme& dark = testing::builtInDarkTheme();
  std::unique_ptr<state::ProviderContainer> container;
  async::TaskScope scope;
  Gtk::Window window;
  std::unique_ptr<TimelineView> view;
};

TEST_F(TimelineViewTest, StatesShowTheirScreensAndOlderTweetsLoadAtTheEnd) {
  const auto entries = capturedEntries();
  ASSERT_GE(entries.size(), 12u);
  open();
  // Initial: an empty list; the view never starts a load itself.
  EXPECT_EQ(view->content().body, TimelineBody::list);
  EXPECT_EQ(view->list().count(), 0u);
  EXPECT_EQ(requests(), 0u);

  begin(timeline().load(false));
  EXPECT_EQ(view->content().body, TimelineBody::loading);
  EXPECT_NE(gtk::find<Gtk::Widget>(*view, [](Gtk::Widget& w) { return w.get_style_context()->has_class("loading-shimmer"); }),
            nullptr);

  const std::size_t half = entries.size() / 2;
  timeline().answer(0, pageOf({entries.begin(), entries.begin() + static_cast<long>(half)}, "older-1"));
  waitFor([&] { return container->read(scriptedProvider).data() != nullptr; });
  const std::size_t shown = container->read(scriptedProvider).tweets().size();
  EXPECT_EQ(view->list().count(), 2 * shown - 1);
  EXPECT_EQ(view->newTweetCount(), 1);
  gtk::waitForPaint(window);
  gtk::drawToPng(window, "timeline-view-light.png");

  // At the end: the older page is asked for with the bottom cursor; the tweets stay while it loads.
  toEnd();
  ASSERT_EQ(requests(), 2u);
  EXPECT_EQ(timeline().calls.at(1).first, "older-1");
  EXPECT_EQ(view->content().end, TimelineEnd::loadingOlder);
  EXPECT_EQ(view->list().count(), 2 * shown - 1);
  timeline().answer(1, pageOf({entries.begin() + static_cast<long>(half), entries.end()}, "older-2"));
  waitFor([&] { return container->read(scriptedProvider).data() != nullptr; });
  const std::size_t all = container->read(scriptedProvider).tweets().size();
  EXPECT_GT(all, shown);
  EXPECT_EQ(view->list().count(), 2 * all - 1);

  // Deep in the list the scroll-to-top button counts the tweets above the first one laid out.
  toEnd();
  ASSERT_TRUE(view->list().firstLaidOutIndex().has_value());
  EXPECT_EQ(view->newTweetCount(), static_cast<long long>(*view->list().firstLaidOutIndex() / 2 + 1));
  EXPECT_GT(view->newTweetCount(), 1);

  // The request lock refuses a second older page within a second: the view does not ask again in a loop,
  // and the next scroll after the lock has passed asks once.
  EXPECT_EQ(requests(), 2u);
  for (int i = 0; i < 20; ++i) testing::runUntilIdle();
  EXPECT_EQ(requests(), 2u);
  clock.advance(std::chrono::seconds(2));
  view->list().jumpTo(view->list().offset() - 1);
  settle();
  toEnd();
  ASSERT_EQ(requests(), 3u);
  EXPECT_EQ(timeline().calls.at(2).first, "older-2");
  // The end of the history: a message under the last tweet, and no more requests.
  timeline().answer(2, pageOf({}, "older-2"));
  waitFor([&] { return container->read(scriptedProvider).data() != nullptr; });
  EXPECT_EQ(view->content().end, TimelineEnd::noMoreTweets);
  toEnd();
  EXPECT_NE(gtk::findLabel(*view, kNoMoreTweets), nullptr);
  clock.advance(std::chrono::seconds(2));
  view->list().jumpTo(view->list().offset() - 1);
  settle();
  toEnd();
  EXPECT_EQ(requests(), 3u);
}

// One screen gives way to another (the placeholders to the tweets) by a fade; while an older page loads
// its spinner follows the last tweet with no more room than its own.
TEST_F(TimelineViewTest, TheTweetsFadeInAfterThePlaceholdersAndTheOlderPagesSpinnerFollowsTheLastOne) {
  const auto entries = capturedEntries();
  open();
  begin(timeline().load(false));
  ASSERT_EQ(view->content().body, TimelineBody::loading);
  EXPECT_DOUBLE_EQ(view->list().get_opacity(), 1.0) << "the first screen stands at once";
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  timeline().answer(0, pageOf(entries, "older-1"));
  std::vector<double> fading;
  const bool shown = testing::runUntil([&] {
    gtk::waitForPaint(window);
    fading.push_back(view->list().get_opacity());
    return view->content().body == TimelineBody::list && fading.back() == 1.0;
  });
  settings->property_gtk_enable_animations() = false;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(std::any_of(fading.begin(), fading.end(), [](double v) { return v > 0 && v < 1; })) << "it faded in";
  settle();

  toEnd();
  ASSERT_EQ(view->content().end, TimelineEnd::loadingOlder);
  auto* spinner = gtk::find<Gtk::Spinner>(*view, [](Gtk::Spinner& s) { return s.get_is_drawable() && s.get_allocated_height() == 32; });
  ASSERT_NE(spinner, nullptr);
  // The row under the tweets that shows the state (the spinner and a spacer here).
  Gtk::Widget* stateRow = spinner->get_parent() != nullptr ? spinner->get_parent()->get_parent() : nullptr;
  ASSERT_NE(stateRow, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(spinner->translate_coordinates(*stateRow, 0, 0, x, y));
  const double base = ulo::UloSpacingThemeExtension::spacing(light.themeData()).base;
  EXPECT_EQ(y, static_cast<int>(base)) << "the spinner's own room above it, no more";
}

TEST_F(TimelineViewTest, TweetsLoadedBeforeTheViewIsMadeComeAfterItsFirstFrameWhenItAsks) {
  const auto entries = capturedEntries();
  scope.fireAndForget(timeline().load(false));
  testing::runUntilIdle();
  timeline().answer(0, pageOf(entries, "older-1"));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(scriptedProvider).data() != nullptr; }));
  const std::size_t items = 2 * container->read(scriptedProvider).tweets().size() - 1;
  for (const bool afterFirstFrame : {false, true}) {
    SCOPED_TRACE(afterFirstFrame);
    makeWaiting(afterFirstFrame);
    // Asked to wait, the view has no card to build before it is drawn, not even on the turns after.
    testing::runUntilIdle();
    EXPECT_EQ(view->list().count(), afterFirstFrame ? 0u : items);
    showView();
    EXPECT_EQ(view->list().count(), items);
    EXPECT_EQ(view->content().body, TimelineBody::list);
    EXPECT_NE(gtk::find<tweet::TweetCard>(*view, [](tweet::TweetCard&) { return true; }), nullptr);
    EXPECT_EQ(requests(), 1u);
    closeView();
  }
}

// The loading placeholders of a view that waits for its first frame come on the turn after it is
// painted, and only while the timeline is still loading.
TEST_F(TimelineViewTest, LoadingPlaceholdersOfAViewAskingToWaitComeAfterItsFirstFrame) {
  const auto shimmer = [&] {
    return gtk::find<Gtk::Widget>(*view, [](Gtk::Widget& w) { return w.get_style_context()->has_class("loading-shimmer"); });
  };
  scope.fireAndForget(timeline().load(false));
  testing::runUntilIdle();
  ASSERT_TRUE(container->read(scriptedProvider).isLoading());
  for (const bool afterFirstFrame : {false, true}) {
    SCOPED_TRACE(afterFirstFrame);
    makeWaiting(afterFirstFrame);
    testing::runUntilIdle();
    EXPECT_EQ(view->content().body, TimelineBody::loading);
    EXPECT_EQ(shimmer() != nullptr, !afterFirstFrame);
    showView();
    EXPECT_NE(shimmer(), nullptr);
    closeView();
  }
  // Loaded before the first frame: the tweets take the placeholders' place, none is built after it.
  makeWaiting(true);
  timeline().answer(0, pageOf(capturedEntries(), "older-1"));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(scriptedProvider).data() != nullptr; }));
  showView();
  EXPECT_EQ(view->content().body, TimelineBody::list);
  EXPECT_EQ(shimmer(), nullptr);
  EXPECT_NE(gtk::find<tweet::TweetCard>(*view, [](tweet::TweetCard&) { return true; }), nullptr);
}

TEST_F(TimelineViewTest, ErrorOffersRetryAndAnEmptyTimelineOffersNoFilterItDoesNotHave) {
  bool filterOpened = false;
  TimelineViewOptions options;
  options.onChangeFilter = [&] { filterOpened = true; };
  open(std::move(options));
  begin(timeline().load(false));
  timeline().fail(0);
  waitFor([&] { return container->read(scriptedProvider).isError(); });
  EXPECT_EQ(view->content().body, TimelineBody::error);
  EXPECT_NE(gtk::findLabel(*view, "Error loading"), nullptr);
  Gtk::Button* retry = buttonReading(*view, "retry");
  ASSERT_NE(retry, nullptr);
  gtk::pointerClick(*retry);
  settle();
  EXPECT_EQ(requests(), 2u) << "retry loads afresh";
  EXPECT_EQ(view->content().body, TimelineBody::loading);

  timeline().answer(1, pageOf({}, ""));
  waitFor([&] { return container->read(scriptedProvider).isNoData(); });
  EXPECT_NE(gtk::findLabel(*view, kNoTweetsFound), nullptr);
  // This timeline has no user-defined filter: no "change filter", although the screen could open one.
  EXPECT_EQ(buttonReading(*view, "change filter"), nullptr);
  EXPECT_EQ(buttonReading(*view, "retry"), nullptr);
  EXPECT_FALSE(filterOpened);
}

TEST_F(TimelineViewTest, TheFirstLaidOutTweetIsReportedASecondAfterLayoutAndRefreshKeepsTheList) {
  std::vector<std::string> reported;
  TimelineViewOptions options;
  options.onVisibleTweetChanged = [&](const data::LegacyTweetData& t, const std::string& top, const std::string&) {
    reported.push_back(t.id + "@" + top);
  };
  open(std::move(options));
  const auto entries = capturedEntries();
  begin(timeline().load(false));
  timeline().answer(0, pageOf({entries.begin(), entries.begin() + 6}, "b"));
  waitFor([&] { return container->read(scriptedProvider).data() != nullptr; });
  const std::string first = container->read(scriptedProvider).tweets().front().id;
  EXPECT_TRUE(reported.empty()) << "not before a second has passed";
  ASSERT_TRUE(testing::runUntil([&] { return !reported.empty(); }));
  EXPECT_EQ(reported.front(), first + "@top");

  // Refresh: the newest page is asked for; the indicator spins until it is in.
  view->startRefresh();
  settle();
  EXPECT_TRUE(view->refreshing());
  EXPECT_EQ(requests(), 2u);
  timeline().answer(1, pageOf({entries.begin(), entries.begin() + 6}, "b"));
  waitFor([&] { return !view->refreshing(); });
  EXPECT_EQ(view->content().body, TimelineBody::list);
  EXPECT_GT(view->list().count(), 0u);

  ASSERT_TRUE(css.apply(dark));
  window.remove();
  view = std::make_unique<TimelineView>(*container, dark.themeData(), timelineSource(*container, scriptedProvider));
  window.add(*view);
  window.show_all();
  settle();
  gtk::waitForPaint(window);
  gtk::drawToPng(window, "timeline-view-dark.png");
}

// The load-more listener on its own: a load that completes in the same call must not start the next one
// from inside its completion (that recursed without end) nor on every later turn.
TEST(LoadMoreListenerLoop, ALoadThatReturnsAtOnceIsNotStartedAgainInALoop) {
  gtk::initToolkit();
  ulo::LazySliverView list(
      [](std::size_t) {
        auto row = std::make_unique<Gtk::Label>("row");
        row->set_size_request(-1, 50);
        return row;
      },
      50);
  Gtk::Window window;
  window.set_default_size(400, 600);
  window.add(list);
  list.setCount(40);
  window.show_all();
  int loads = 0;
  std::size_t grow = 0;  // items the next load adds
  ulo::LoadMoreListener more(list, [&]() -> async::Task<void> {
    ++loads;
    if (grow > 0) list.setCount(list.count() + grow);
    co_return;
  });
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  testing::runUntilIdle();
  ASSERT_EQ(loads, 0);
  list.scrollToIndex(39, 1);
  list.layoutNow();
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  EXPECT_EQ(loads, 1);
  for (int i = 0; i < 50; ++i) {
    testing::runUntilIdle();
    gtk::waitForPaint(window);
  }
  EXPECT_EQ(loads, 1) << "nothing added: wait for the next scroll";
  EXPECT_FALSE(more.loading());

  // A load that adds a page at once is followed by one check after the page is laid out: far from the
  // end now, so no further load.
  grow = 40;
  list.jumpTo(list.offset() - 1);
  list.layoutNow();
  for (int i = 0; i < 50; ++i) {
    testing::runUntilIdle();
    gtk::waitForPaint(window);
  }
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(list.count(), 80u);
  window.remove();
}

}  // namespace
}  // namespace murmel::timeline_view
