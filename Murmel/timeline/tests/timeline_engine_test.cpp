// The timeline engine with a scripted request and the fake clock: load, load older, the request lock,
// position restore with the 2 s reveal, newest-wins, disposal, filter changes and block lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include <SQLiteCpp/SQLiteCpp.h>

#include "failing_block_list.h"
#include "murmel/async/promise.h"
#include "murmel/data_test/tweet_json.h"
#include "murmel/db/local_database.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/timeline_notifier.h"
#include "tarvix/records/rate_limited.h"

namespace murmel::timeline {
namespace {

using data_test::entryOf;
using data_test::tweetJson;

// A timeline whose pages the test hands out one by one.
class ScriptedTimeline : public TimelineNotifier {
 public:
  // start() is called from this constructor's body because virtual calls reach the overrides below
  // only once the base part is built; called from the base constructor they would not.
  explicit ScriptedTimeline(state::Ref& ref) : TimelineNotifier(ref) { start(); }

  // One request as the engine made it: the cursor and ids it passed, and the promise through which
  // the test ends it.
  struct Call {
    std::optional<std::string> cursor;
    VisibleTweetIds ids;
    async::Promise<TimelinePage> reply;
  };
  // Entries are added but not removed, so an index counts the requests since the notifier was
  // made, across loads and older pages. A refused call takes no index.
  std::deque<Call> calls;
  bool refreshRestore = false;
  bool useHomeFilter = false;
  // Replies a request went on with; kept apart from the notifier, so that it can be read after it went.
  std::shared_ptr<int> repliesTaken = std::make_shared<int>(0);

  // at() throws when the engine has not made that request, so a test that answers too early fails
  // here. The tests run the loop afterwards, before they look at the state.
  void answer(std::size_t index, TimelinePage page) { calls.at(index).reply.setValue(std::move(page)); }
  void fail(std::size_t index) {
    calls.at(index).reply.setError(std::make_exception_ptr(std::runtime_error("offline")));
  }
  void fail(std::size_t index, std::exception_ptr error) { calls.at(index).reply.setError(std::move(error)); }
  using TimelineNotifier::replaceState;

 protected:
  // Records the call before it suspends, so the test finds it in calls as soon as begin() returns.
  // The coroutine then waits until answer() or fail() completes the promise.
  async::Task<TimelinePage> request(std::optional<std::string> cursor, VisibleTweetIds ids) override {
    calls.push_back(Call{cursor, ids, {}});
    auto future = calls.back().reply.future();
    // The counter is copied into the coroutine's own frame because the notifier may be destroyed
    // during the wait; after the co_await nothing here may touch a member.
    const std::shared_ptr<int> taken = repliesTaken;
    TimelinePage reply = co_await future;
    ++*taken;
    co_return reply;
  }
  bool restoreRefreshPosition() override { return refreshRestore; }
  std::optional<TimelineFilter> currentFilter(const TimelineFilterState& filters) const override {
    return useHomeFilter ? homeFilterOf(filters) : std::nullopt;
  }
};

const state::StateNotifierProvider<ScriptedTimeline> scriptedProvider(
    [](state::Ref& ref) { return std::make_unique<ScriptedTimeline>(ref); }, {.name = "ScriptedTimeline"});

// Builds a page with the tweets in the order given. Both cursors are filled by default, even for
// an empty page; a test passes an empty string to get a page without one.
TimelinePage page(std::vector<std::string> ids, std::string top = "top", std::string bottom = "bottom") {
  TimelinePage p;
  for (const auto& id : ids) p.tweets.push_back(entryOf(tweetJson(id, "tweet " + id)));
  p.topCursor = std::move(top);
  p.bottomCursor = std::move(bottom);
  return p;
}

// Keeps the order of the list, so comparisons with it check position and repeats as well as
// content.
std::vector<std::string> shownIds(const TimelineState& s) {
  std::vector<std::string> out;
  for (const auto& t : s.tweets()) out.push_back(t.originalId);
  return out;
}

class TimelineEngineTest : public ::testing::Test {
 protected:
  TimelineEngineTest() {
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        localDatabaseProvider.overrideWithValue(database),
    });
  }
  // The container goes first, while the store, the database and the fake clock still exist; the
  // loop then runs what was left queued, before those members are destroyed.
  ~TimelineEngineTest() override {
    container.reset();
    testing::runUntilIdle();
  }

  // Looked up again on each use; the reference is good only until the container is reset.
  ScriptedTimeline& timeline() { return container->read(scriptedProvider.notifier()); }
  const TimelineState& state() { return container->read(scriptedProvider); }

  // Starts a task of the notifier and runs the loop until it waits for something.
  void begin(async::Task<void> task) {
    // The task is handed to the notifier's own tasks, so its life is tied to the notifier and not
    // to the test.
    timeline().tasks().fireAndForget(std::move(task));
    testing::runUntilIdle();
  }
  // For checks that nothing more happened, where there is no condition to wait for.
  void settle() { testing::runUntilIdle(); }
  // A failed ASSERT leaves only this helper, so the test goes on with its next line after a wait
  // that did not succeed.
  void runUntilSettled(const std::function<bool()>& done) { ASSERT_TRUE(testing::runUntil(done)); }

  // Declared first because the store and the database are opened inside it; members are destroyed
  // in reverse order, so the directory outlives both.
  testing::TempDir dir;
  testing::InstalledFakeClock clock;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(TimelineEngineTest, LoadThenLoadOlderAppendsAndTheLockRefusesASecondCall) {
  begin(timeline().load(false));
  EXPECT_TRUE(state().isLoading());
  timeline().answer(0, page({"30", "20"}));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"30", "20"}));
  // The max id is the id of the page's last tweet.
  EXPECT_EQ(state().data()->maxId, "20");
  EXPECT_TRUE(state().canLoadMore());

  // No clock time has passed since load(), yet this goes through: the first load does not hold up
  // the first older page.
  begin(timeline().loadOlder());
  EXPECT_TRUE(state().isLoadingMore());
  EXPECT_EQ(timeline().calls.at(1).cursor, "bottom");
  timeline().answer(1, page({"10"}, "top2", "bottom2"));
  // The wait relies on data() being null while more is loading; otherwise it would end at once
  // with the old list.
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"30", "20", "10"}));
  // The older page's bottom cursor replaces the first one, so the next request goes on from there.
  EXPECT_EQ(state().bottomCursor(), "bottom2");

  begin(timeline().loadOlder());  // within the second: refused
  EXPECT_EQ(timeline().calls.size(), 2U);
  clock.advance(std::chrono::seconds(1));
  begin(timeline().loadOlder());
  EXPECT_EQ(timeline().calls.size(), 3U);
  // An empty older page with a bottom cursor: nothing appended and paging ends quietly.
  timeline().answer(2, page({}, "t", "b"));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()).size(), 3U);
  EXPECT_FALSE(state().canLoadMore());
}

// A next page that repeats tweets of the pages before shows each tweet once, where it came first.
TEST_F(TimelineEngineTest, AnOlderPageThatRepeatsTweetsShowsEachOnce) {
  begin(timeline().load(false));
  timeline().answer(0, page({"50", "40", "30"}));
  runUntilSettled([&] { return state().data() != nullptr; });
  begin(timeline().loadOlder());
  // 40 and 30 are on the first page and 20 comes twice within this one, so only 20 and 10 are
  // appended.
  timeline().answer(1, page({"40", "30", "20", "20", "10"}, "t2", "b2"));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"50", "40", "30", "20", "10"}));
  clock.advance(std::chrono::seconds(1));
  begin(timeline().loadOlder());
  // 50 comes from the first page, not the one before, so the check has to cover the whole list;
  // only 5 is new.
  timeline().answer(2, page({"10", "50", "5"}, "t3", "b3"));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"50", "40", "30", "20", "10", "5"}));
}

TEST_F(TimelineEngineTest, FirstPageWithoutTopCursorCannotPageAndAFailedOlderPageStopsPaging) {
  begin(timeline().load(false));
  // The bottom cursor alone is not enough for paging: without a top cursor canLoadMore() stays
  // false.
  timeline().answer(0, page({"5"}, "", "b"));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_FALSE(state().canLoadMore());
  begin(timeline().loadOlder());
  EXPECT_EQ(timeline().calls.size(), 1U);  // max id absent: no request

  clock.advance(std::chrono::seconds(1));
  begin(timeline().load(true));
  timeline().answer(1, page({"5", "4"}));
  runUntilSettled([&] { return state().data() != nullptr; });
  begin(timeline().loadOlder());
  // Index 2, because the refused loadOlder() above made no request: 0 and 1 are the two loads.
  timeline().fail(2);
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"5", "4"}));
  EXPECT_FALSE(state().canLoadMore());
}

// The service's rate-limit notice in place of a page: the first load ends in the error state (not "no
// tweets"), and an older page held back so is no end of the timeline: a later scroll asks again.
TEST_F(TimelineEngineTest, RateLimitNoticeIsAnErrorAndNoEndOfTheTimeline) {
  const auto limited = [] {
    return std::make_exception_ptr(tarvix::RateLimitedError(std::make_shared<http::Response>(), "Rate limit exceeded"));
  };
  begin(timeline().load(false));
  timeline().fail(0, limited());
  // Waits for the end of loading rather than for the error, so that a wrong end state shows in the
  // check below and not as a wait that runs out.
  runUntilSettled([&] { return !state().isLoading(); });
  EXPECT_TRUE(state().isError());

  clock.advance(std::chrono::seconds(1));
  begin(timeline().load(true));
  timeline().answer(1, page({"5", "4"}, "top", "bottom"));
  runUntilSettled([&] { return state().data() != nullptr; });
  begin(timeline().loadOlder());
  timeline().fail(2, limited());
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"5", "4"}));
  EXPECT_TRUE(state().canLoadMore());
  // The cursor is kept, so the later request asks for the same page again. After the plain failure
  // in the test above, paging ends instead.
  EXPECT_EQ(state().bottomCursor(), "bottom");

  clock.advance(std::chrono::seconds(1));
  begin(timeline().loadOlder());
  ASSERT_EQ(timeline().calls.size(), 4U);
  EXPECT_EQ(timeline().calls.at(3).cursor, "bottom");
  timeline().answer(3, page({"3"}, "t", "b"));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"5", "4", "3"}));
}

TEST_F(TimelineEngineTest, FailedOrEmptyLoadEndsInErrorOrNoData) {
  begin(timeline().load(false));
  timeline().fail(0);
  runUntilSettled([&] { return state().isError(); });
  begin(timeline().load(false));
  // The page still carries both cursors; having no tweets is what makes it the no-data state.
  timeline().answer(1, page({}));
  runUntilSettled([&] { return state().isNoData(); });
  begin(timeline().loadOlder());  // only in the data state
  EXPECT_EQ(timeline().calls.size(), 2U);
}

TEST_F(TimelineEngineTest, NewestLoadWinsWhateverOrderTheRepliesCome) {
  begin(timeline().load(false));
  begin(timeline().load(false));
  timeline().answer(1, page({"2"}));
  runUntilSettled([&] { return state().data() != nullptr; });
  timeline().answer(0, page({"1"}));  // the older request answers last: dropped
  settle();
  EXPECT_EQ(shownIds(state()), std::vector<std::string>{"2"});

  begin(timeline().load(true));
  begin(timeline().load(true));
  // Nothing newer has been shown yet, but a newer load has begun, and that is enough to drop this
  // reply.
  timeline().answer(2, page({"3"}));  // the older answers first: dropped too
  settle();
  EXPECT_TRUE(state().isLoading());
  timeline().answer(3, page({"4"}));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()), std::vector<std::string>{"4"});
}

TEST_F(TimelineEngineTest, RefreshRestoresThePositionAndRevealsTheRestAfterTwoSeconds) {
  timeline().refreshRestore = true;
  TimelineStateData shown;
  // A default tweet is put through makeTweetList only to get an entry of the list's type; it is
  // then given id 100 and the list is built again.
  shown.tweets = makeTweetList({data::LegacyTweetData{}});
  auto first = shown.tweets->front();
  first.originalId = "100";
  shown.tweets = makeTweetList({first});
  shown.topCursor = "topNow";
  timeline().replaceState(TimelineState(shown));

  begin(timeline().load(false));
  EXPECT_TRUE(state().data() != nullptr);  // no loading state on a restoring refresh
  EXPECT_EQ(timeline().calls.at(0).cursor, "topNow");
  // The tweet shown before has id 100. The walk keeps 300, x, 200 and 150 and stops at 100; x,
  // which is no number, does not stop it and counts among the four.
  timeline().answer(0, page({"300", "x", "200", "150", "100", "90"}));
  runUntilSettled([&] { return state().isLoadingMore(); });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"300", "x", "200", "150"}));
  EXPECT_TRUE(state().scrollToEnd());
  EXPECT_EQ(state().shownData()->initialResultsLastId, "100");
  EXPECT_EQ(state().shownData()->initialResultsCount, 4);

  // 1999 ms leaves the rest hidden and one more makes the full 2 s, which pins the delay to the
  // millisecond.
  clock.advance(std::chrono::milliseconds(1999));
  settle();
  EXPECT_TRUE(state().isLoadingMore());
  clock.advance(std::chrono::milliseconds(1));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()).size(), 6U);
  EXPECT_FALSE(state().data()->isInitialResult);
  EXPECT_EQ(state().data()->maxId, "90");
}

TEST_F(TimelineEngineTest, RestoreNearTheTopShowsEverythingAtOnceAndDisorderedNeedsTheExactId) {
  // Only tweet 200 lies before the restored 150, too little to hold the rest back, so the page
  // appears whole with no reveal step.
  begin(timeline().loadAndRestore(150, "c", nullptr, false));
  timeline().answer(0, page({"200", "150", "100"}));
  runUntilSettled([&] { return state().data() != nullptr; });
  EXPECT_EQ(shownIds(state()).size(), 3U);

  begin(timeline().loadAndRestore(100, "c", nullptr, true));
  // 90 and 80 are below 100 but do not end the walk when the last argument is true; three tweets
  // are shown first.
  timeline().answer(1, page({"500", "90", "80", "100"}));  // only the equal id stops the walk
  runUntilSettled([&] { return state().isLoadingMore(); });
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"500", "90", "80"}));

  begin(timeline().loadAndRestore(1, "c", nullptr, false));
  // The same empty page after a plain load() gives the no-data state.
  timeline().answer(2, page({}));  // a restore that brings nothing is an error
  runUntilSettled([&] { return state().isError(); });
}

TEST_F(TimelineEngineTest, DisposalDropsTheReplyOfARequestUnderWay) {
  begin(timeline().load(false));
  // Held by the test so that the count can be read after the notifier is gone. The first round
  // shows that the counter does move, without which the final check would prove nothing.
  const std::shared_ptr<int> taken = timeline().repliesTaken;
  timeline().answer(0, page({"1"}));
  settle();
  ASSERT_EQ(*taken, 1) << "a reply while the notifier lives is taken";

  begin(timeline().load(false));
  ASSERT_EQ(timeline().calls.size(), 2u);
  // Copied out first, because calls is destroyed together with the notifier.
  auto reply = timeline().calls.at(1).reply;
  container.reset();  // the provider and its notifier go
  // Had the coroutine gone on, the count would now be 2.
  reply.setValue(page({"2"}));
  settle();
  EXPECT_EQ(*taken, 1) << "the request of a notifier that went on with its reply";
}

TEST_F(TimelineEngineTest, AFilterChangeReloadsOnlyWhenTheTimelinesFilterChanged) {
  auto& filters = container->read(timelineFilterProvider.notifier());
  // Set before the load, since without it currentFilter() gives no filter and no selection could
  // change it.
  timeline().useHomeFilter = true;
  begin(timeline().load(false));
  timeline().answer(0, page({"1"}));
  runUntilSettled([&] { return state().data() != nullptr; });

  auto f = TimelineFilter::empty();
  filters.addTimelineFilter(f);  // assigned to nothing: no reload
  settle();
  EXPECT_EQ(timeline().calls.size(), 1U);
  filters.selectHomeTimelineFilter(f.uuid);
  settle();
  ASSERT_EQ(timeline().calls.size(), 2U);
  EXPECT_TRUE(state().isLoading());
  // The new filter is already in place while the reload still waits for its reply.
  EXPECT_EQ(timeline().filter(), f);
}

TEST_F(TimelineEngineTest, BlockListsAndMuteKeywordsApplyToEveryPage) {
  storeBlockListFailingAt43(database, dir.path());
  // The author is set in both the user result and user_id_str, so the two agree whichever one is
  // read.
  const auto by = [](const std::string& id, const std::string& author) {
    auto tweet = tweetJson(id, "tweet " + id);
    tweet["core"].as_object()["user_results"].as_object()["result"] = data_test::userJson(author, "U" + author, "u" + author);
    tweet["legacy"].as_object()["user_id_str"] = author;
    return entryOf(tweet);
  };
  TimelinePage p;
  // Author 42 stands on both sides of the failing 43, which shows that removal goes by author and
  // not by how far the check came.
  p.tweets = {by("1", "42"), by("2", "43"), by("3", "42"), by("4", "44")};
  p.topCursor = "t";
  begin(timeline().load(false));
  ::testing::internal::CaptureStdout();
  timeline().answer(0, p);
  runUntilSettled([&] { return state().data() != nullptr; });
  const std::string console = ::testing::internal::GetCapturedStdout();
  // rfind with position 0 can match only at the start, so the output must begin with this text.
  EXPECT_EQ(console.rfind("getBlackUserId error: ", 0), 0U) << console;
  // Author 42 was matched at tweet 1, before the read for tweet 2 failed and ended the check: both of
  // 42's tweets leave the page, the others stay.
  EXPECT_EQ(shownIds(state()), (std::vector<std::string>{"2", "4"}));
}

}  // namespace
}  // namespace murmel::timeline
