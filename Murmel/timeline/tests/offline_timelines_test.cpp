// Offline copies of the bookmarks, likes and tweets timelines: only the signed-in account's own are kept
// and found again, nothing twice, and GetAll pages through the history 5 s apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "murmel/data_test/tweet_json.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/offline_timelines.h"

namespace murmel::timeline {
namespace {

// Puts queued pages in place of the network, so that loading, storing, searching and paging of the
// likes run against a database in a temporary directory. A test fills the queue, runs a load, a
// GetAll or a local search, and then looks at the database, the notifier's state and the recorded
// cursors. Pages are handed out from the front, one per request, and an empty queue gives a
// default page. The tests name the notifier by user id and count on getting the same instance at
// each read. The page trace test at the end needs none of this and checks console text only.
class ScriptedLikes : public LikesTimelineNotifier {
 public:
  using LikesTimelineNotifier::LikesTimelineNotifier;
  std::deque<TimelinePage> pages;
  std::vector<std::string> cursors;
  std::vector<bool> storedWhenFetched;  // what the page is asked for: decoded whole to be stored, or not

 protected:
  // An absent cursor is recorded as an empty string, so a first request shows as "" in the list of
  // cursors.
  async::Task<TimelinePage> fetchPage(std::optional<std::string> cursor) override {
    cursors.push_back(cursor.value_or(""));
    storedWhenFetched.push_back(stored());
    TimelinePage page = pages.empty() ? TimelinePage{} : pages.front();
    if (!pages.empty()) pages.pop_front();
    co_return page;
  }
};

// Each user id has its own notifier, and so its own queue and its own recorded cursors: "42" and
// "7" do not mix.
const state::Family<state::StateNotifierProvider<ScriptedLikes>, std::string> scriptedLikes(
    [](state::Ref& ref, const std::string& userId) { return std::make_unique<ScriptedLikes>(ref, userId); },
    {.name = "ScriptedLikes"});

// Pages made without a second argument all carry the bottom cursor "b". The GetAll test passes its
// own, because a repeated cursor is what ends that run.
TimelinePage likedPage(std::vector<std::string> ids, std::string bottom = "b") {
  TimelinePage p;
  for (const auto& id : ids) p.tweets.push_back(data_test::entryOf(data_test::tweetJson(id, "liked tweet " + id)));
  p.topCursor = "t";
  p.bottomCursor = std::move(bottom);
  return p;
}

class OfflineTimelinesTest : public ::testing::Test {
 protected:
  OfflineTimelinesTest() {
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::static_pointer_cast<secrets::SecretStore>(secrets)),
        localDatabaseProvider.overrideWithValue(database)});
    // The ids and the name given here are the ones later found in the stored rows, and they decide
    // whose likes count as the account's own.
    container->read(authPreferencesProvider.notifier()).setAuth("auth_token=a; ct0=b", "42", "Ada");
    testing::runUntilIdle();
  }
  // The container ends before the loop is drained, so whatever its end still queues runs while the
  // database and the directory exist.
  ~OfflineTimelinesTest() override {
    container.reset();
    testing::runUntilIdle();
  }
  ScriptedLikes& likes(const std::string& user) { return container->read(scriptedLikes(user).notifier()); }
  void run(async::Task<void> task) { (void)testing::runSync(std::move(task)); }

  // Declared first because the preferences and the database open files in it. Members are
  // destroyed in reverse order, so it outlives both.
  testing::TempDir dir;
  testing::InstalledFakeClock clock;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(OfflineTimelinesTest, OnlyTheAccountsOwnLikesAreKeptOnceAndFound) {
  // Tweet 2 stands on both pages: four tweets come in and three rows stay.
  likes("42").pages = {likedPage({"1", "2"}), likedPage({"2", "3"})};
  run(likes("42").load(false));
  run(likes("42").load(false));
  EXPECT_EQ(database.myLikes().count(), 3U);  // "2" once
  EXPECT_EQ(likes("42").storedWhenFetched, (std::vector<bool>{true, true}));
  const auto stored = database.myLikes().where().tidEqualTo(std::string("1")).findFirst();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->loginUserId, "42");
  EXPECT_EQ(stored->name, "Ada");
  // The date in the test tweet is Wed Oct 10 20:19:24 +0000 2018, which is 1539202764 seconds,
  // kept here in milliseconds.
  EXPECT_EQ(stored->createdTime, 1539202764000);

  likes("7").pages = {likedPage({"70"})};
  run(likes("7").load(false));
  EXPECT_EQ(likes("7").state().tweets().size(), 1U);  // shown
  EXPECT_EQ(database.myLikes().count(), 3U);          // but not kept as the account's own
  EXPECT_EQ(likes("7").storedWhenFetched, (std::vector<bool>{false}));

  // A copy another account made on this machine is not found.
  db::MyLikes foreign;
  foreign.tid = "99";
  foreign.loginUserId = "13";
  // The content holds the phrase searched for below, so the text is not what keeps tweet 99 out of
  // the result.
  foreign.content = "liked tweet 99";
  foreign.json = "{}";
  database.write([&] { database.myLikes().put(foreign); });

  run(likes("42").searchLocalTweets("liked tweet"));
  ASSERT_STREQ(likes("42").state().kind(), "data");
  std::vector<std::string> found;
  for (const auto& t : likes("42").state().tweets()) found.push_back(t.id);
  // Sorted, so that the test does not depend on the order in which the search returns its rows.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_FALSE(likes("42").state().canLoadMore());

  run(likes("42").searchLocalTweets("nowhere"));
  EXPECT_TRUE(likes("42").state().isNoData());
}

TEST_F(OfflineTimelinesTest, GetAllStopsWhenTheCursorRepeatsAndWaitsBetweenPages) {
  auto& own = likes("42");
  // The first answer names c1 as the next cursor, and the page asked for with c1 names c1 again,
  // so there is no third request.
  own.pages = {likedPage({"1"}, "c1"), likedPage({"2"}, "c1")};
  bool done = false;
  ::testing::internal::CaptureStdout();
  // Started in the background, since the task waits on the fake clock half-way and the test itself
  // has to move that clock.
  own.tasks().start(own.GetAll(), [&](async::Outcome<void>) { done = true; });
  testing::runUntilIdle();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "my likes bottom cursor: c1\n") << "the console, with no log";
  EXPECT_EQ(own.cursors, std::vector<std::string>{""});
  // 4999 ms are not enough for the second request; one more makes the full 5000.
  clock.advance(std::chrono::milliseconds(4999));
  testing::runUntilIdle();
  EXPECT_EQ(own.cursors.size(), 1U);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(own.cursors, (std::vector<std::string>{"", "c1"}));
  EXPECT_EQ(database.myLikes().count(), 2U);
}

tarvix::TimelineTimelineCursor cursorOf(const std::string& type, const std::string& value) {
  return *tarvix::standardSerializers().decode<tarvix::TimelineTimelineCursor>(
      R"({"__typename":"TimelineTimelineCursor","cursorType":")" + type + R"(","value":")" + value + "\"}");
}

// The developer's trace of a requested page, line by line, on the console whether or not a log is
// attached: a tweet-less entry and an absent cursor read "null".
TEST(TimelineConsole, ThePageTraceNamesTheCursorsAndEveryTweetLineByLine) {
  tarvix::TweetListApiUtilsResponse reply{};
  auto entries = std::make_shared<std::vector<tarvix::TweetApiUtils>>();
  entries->push_back(data_test::entryOf(data_test::tweetJson("7", "hello world")));
  entries->push_back(tarvix::TweetApiUtilsBuilder{}.build());
  reply.data = entries;
  reply.cursor.top = cursorOf("Top", "T1");
  struct Case {
    const char* name;
    std::optional<std::string> asked;
    std::optional<std::string> bottom;
    std::string cursorLines;
  };
  const std::string rule = "-----------------\n";
  // Each entry prints as a blank line, a rule, its three fields, a rule and another blank line.
  const std::string tweets = "\n" + rule + "idStr: 7\ncreatedAt: Wed Oct 10 20:19:24 +0000 2018\nfullText: hello world\n" +
                             rule + "\n" + "\n" + rule + "idStr: null\ncreatedAt: null\nfullText: null\n" + rule + "\n";
  for (const Case& c : std::vector<Case>{{"first page", std::nullopt, std::nullopt, "topCursor: T1\nbottomCursor: null\n"},
                                         {"next page", "B0", "B1", "topCursor: T1\nbottomCursor: B1\n"}}) {
    SCOPED_TRACE(c.name);
    // Both cases share one reply, and a bottom cursor once set stays in it. The case that expects
    // "null" therefore has to come first.
    if (c.bottom) reply.cursor.bottom = cursorOf("Bottom", *c.bottom);
    ::testing::internal::CaptureStdout();
    tracePage(c.asked, reply);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\n\n" + rule + "\nrequest cursor: " + c.asked.value_or("null") + "\n" + tweets + c.cursorLines + rule + "\n\n");
  }
}

}  // namespace
}  // namespace murmel::timeline
