// Paging rules of the user lists and of the replies of a tweet, with scripted pages.

#include <gtest/gtest.h>

#include <deque>

#include "failing_block_list.h"
#include "murmel/async/promise.h"
#include "murmel/data_test/tweet_json.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/media_timeline.h"
#include "murmel/timeline/paginated.h"
#include "murmel/timeline/replies.h"

namespace murmel::timeline {
namespace {

using data_test::entryOf;
using data_test::tweetJson;

// Drives the user lists and the replies of a tweet by hand. Scripted notifiers override the
// request and keep a promise for each call, so a test can check the state between a request and
// its answer. The usual order is to start a load, drain the main loop until the request is
// pending, settle the promise with that request's index, and drain again. The reply tests add a
// container with preferences and a database, so that mute keywords and block lists take part in
// the filtering. The media test is a plain function call without notifiers.
tarvix::UserListApiUtilsResponse usersPage(std::vector<std::string> ids, std::optional<std::string> bottom) {
  auto users = std::make_shared<std::vector<tarvix::UserApiUtils>>();
  for (const auto& id : ids) {
    auto json = data_test::userJson(id, "User " + id, "user" + id);
    auto user = tarvix::standardSerializers().decode<tarvix::User>(boost::json::serialize(json));
    tarvix::UserApiUtilsBuilder b;
    b.user = *user;
    b.raw = tarvix::TimelineUser{};
    users->push_back(b.build());
  }
  tarvix::UserListApiUtilsResponse r{};
  r.raw.response = std::make_shared<const http::Response>();
  if (bottom) {
    auto cursor = tarvix::standardSerializers().decode<tarvix::TimelineTimelineCursor>(
        "{\"__typename\":\"TimelineTimelineCursor\",\"cursorType\":\"Bottom\",\"value\":\"" + *bottom + "\"}");
    r.cursor.bottom = *cursor;
  }
  r.data = users;
  return r;
}

class ScriptedUsers : public PaginatedUsersNotifier {
 public:
  // Settled promises stay in place, so the index is the number of the request: at(0) answers the
  // first, at(1) the second. The cursor asked for stands at the same index in the list below.
  std::deque<async::Promise<tarvix::UserListApiUtilsResponse>> replies;
  std::vector<std::optional<std::string>> cursors;
  int errors = 0;

 protected:
  async::Task<tarvix::UserListApiUtilsResponse> request(std::optional<std::string> cursor) override {
    cursors.push_back(cursor);
    replies.emplace_back();
    // The future is taken before the wait, because the back of the queue is another promise as
    // soon as a further request is made.
    auto future = replies.back().future();
    co_return co_await future;
  }
  void onRequestError(std::exception_ptr) override { ++errors; }
};

// States without a list give a null pointer, which reads as no ids here. A list that is loading
// more still gives its users.
std::vector<std::string> userIds(const PaginatedUsersState& s) {
  std::vector<std::string> out;
  if (const auto* users = s.data())
    for (const auto& u : *users) out.push_back(u.id);
  return out;
}

class PagingTest : public ::testing::Test {
 protected:
  // Returns when the loop is idle, which may be with the request still unanswered. Waiting for the
  // task's end instead would hang, since the test gives the answer only after this call.
  void run(async::TaskScope& scope, async::Task<void> task) {
    scope.fireAndForget(std::move(task));
    testing::runUntilIdle();
  }
  testing::InstalledFakeClock clock;
};

TEST_F(PagingTest, UserListsPageWhileTheCursorIsNeitherEmptyNorZero) {
  ScriptedUsers users;
  async::TaskScope scope;
  run(scope, users.loadInitial());
  EXPECT_TRUE(users.state().is<PaginatedUsersState::Loading>());
  users.replies.at(0).setValue(usersPage({"1", "2"}, "c1"));
  testing::runUntilIdle();
  EXPECT_EQ(userIds(users.state()), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(users.state().canLoadMore());

  run(scope, users.loadMore());
  EXPECT_EQ(users.cursors.back(), "c1");
  EXPECT_EQ(userIds(users.state()), (std::vector<std::string>{"1", "2"}));  // shown while loading more
  // While a request is under way the state refuses another, even though the list came with the
  // cursor c1.
  EXPECT_FALSE(users.state().canLoadMore());
  users.replies.at(1).setValue(usersPage({}, "0"));  // an empty page only moves the cursor
  testing::runUntilIdle();
  EXPECT_EQ(userIds(users.state()), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(users.state().canLoadMore());  // "0" ends paging

  // The clock moves on first, so the time since the last load cannot be the reason why no third
  // request is made.
  clock.advance(std::chrono::seconds(1));
  run(scope, users.loadMore());
  EXPECT_EQ(users.cursors.size(), 2U);

  // A leading zero does not end paging, only the text "0" as a whole; an absent cursor ends it
  // too.
  EXPECT_TRUE(PaginatedUsersState(PaginatedUsersState::Data{{}, "01"}).canLoadMore());
  EXPECT_FALSE(PaginatedUsersState(PaginatedUsersState::Data{{}, std::nullopt}).canLoadMore());
}

TEST_F(PagingTest, UserListErrorsAndEmptyFirstPage) {
  ScriptedUsers users;
  async::TaskScope scope;
  run(scope, users.loadInitial());
  // The cursor "c" does not help: a first page without users is NoData, whereas an empty later
  // page keeps the list.
  users.replies.at(0).setValue(usersPage({}, "c"));
  testing::runUntilIdle();
  EXPECT_TRUE(users.state().is<PaginatedUsersState::NoData>());

  run(scope, users.loadInitial());
  users.replies.at(1).setValue(usersPage({"1"}, "c"));
  testing::runUntilIdle();
  run(scope, users.loadMore());
  // A failure while loading more replaces the whole state with Error, although user 1 was already
  // shown, and calls the error hook once.
  users.replies.at(2).setError(std::make_exception_ptr(std::runtime_error("503")));
  testing::runUntilIdle();
  EXPECT_TRUE(users.state().is<PaginatedUsersState::Error>());
  EXPECT_EQ(users.errors, 1);
}

// Replies, with the conversation pages scripted.
class ScriptedReplies : public RepliesNotifier {
 public:
  using RepliesNotifier::RepliesNotifier;
  std::deque<async::Promise<TimelinePage>> pages;
  std::vector<std::string> cursors;

 protected:
  // The first argument is not looked at; just the cursor is recorded, and the test settles the
  // promise as for the user lists.
  async::Task<TimelinePage> requestPage(std::string, std::string cursor) override {
    cursors.push_back(cursor);
    pages.emplace_back();
    auto future = pages.back().future();
    co_return co_await future;
  }
};

// The key is the tweet's data, so the tests leave the focal tweet unchanged after the fixture's
// constructor and find the same notifier at each read.
const state::Family<state::StateNotifierProvider<ScriptedReplies>, data::LegacyTweetData> scriptedReplies(
    [](state::Ref& ref, const data::LegacyTweetData& tweet) { return std::make_unique<ScriptedReplies>(ref, tweet); },
    {.name = "ScriptedReplies"});

// The parent id is what makes the tweet a reply; the filter compares it with the id of the focal
// tweet.
boost::json::object replyTo(const std::string& id, const std::string& parent, const std::string& text = "re") {
  auto t = tweetJson(id, text);
  t["legacy"].as_object()["in_reply_to_status_id_str"] = parent;
  return t;
}

TimelinePage conversation(std::vector<boost::json::object> tweets, std::string bottom) {
  TimelinePage p;
  for (const auto& t : tweets) p.tweets.push_back(entryOf(t));
  p.bottomCursor = std::move(bottom);
  return p;
}

class RepliesTest : public PagingTest {
 protected:
  RepliesTest() {
    // The id is all the tests fill in: a tweet counts as a direct reply when its parent is "100".
    focal.id = "100";
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store), localDatabaseProvider.overrideWithValue(database)});
  }
  ~RepliesTest() override {
    // As the notifiers may leave work in the loop, it is drained here while the database and the
    // preferences still exist.
    container.reset();
    testing::runUntilIdle();
  }
  ScriptedReplies& replies() { return container->read(scriptedReplies(focal).notifier()); }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& r : replies().state().replies()) out.push_back(r.id);
    return out;
  }

  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
  data::LegacyTweetData focal;
};

TEST_F(RepliesTest, OnlyDirectRepliesAndTheLastEmptyPageKeepsThem) {
  (void)ulo::Preferences(store).setString("mute_keywords", "Spam, ");
  replies();  // made, and loading, on first read
  testing::runUntilIdle();
  auto promoted = entryOf(replyTo("4", "100")).toBuilder();
  promoted.promotedMetadata = tarvix::RawJson("{}");
  // Of the six tweets on the page, 3 is muted by "Spam" whatever its case, the promoted 4 is
  // dropped, 100 is the focal tweet itself and 2 answers reply 1. That leaves 1 and 5.
  auto page = conversation({tweetJson("100", "focal"), replyTo("1", "100"), replyTo("2", "1"), replyTo("3", "100", "SPAM!")},
                           "0");
  page.tweets.push_back(promoted.build());
  page.tweets.push_back(entryOf(replyTo("5", "100")));
  ::testing::internal::CaptureStdout();
  replies().pages.at(0).setValue(page);
  testing::runUntilIdle();
  // The counts on the console, whether or not a log is attached: the block lists' always, the blank keyword
  // left out.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "remove black userId count: 0\nremove black tweet before count: 6\nremove black tweet after count: 6\n"
            "remove mute keyWord count: 1\nremove mute keyWord before count: 6\nremove mute keyWord after count: 5\n");
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "5"}));
  EXPECT_TRUE(replies().state().canLoadMore());  // "0" is a further page here

  replies().tasks().fireAndForget(replies().loadMore());
  testing::runUntilIdle();
  EXPECT_EQ(replies().cursors.back(), "0");
  // Reply 6 answers tweet 7, not 100, so nothing is added, yet the cursor still moves from "0" to
  // "next".
  replies().pages.at(1).setValue(conversation({replyTo("6", "7")}, "next"));  // all filtered: cursor only
  testing::runUntilIdle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "5"}));

  clock.advance(std::chrono::seconds(1));
  replies().tasks().fireAndForget(replies().loadMore());
  testing::runUntilIdle();
  EXPECT_EQ(replies().cursors.back(), "next");
  replies().pages.at(2).setValue(conversation({}, ""));
  testing::runUntilIdle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "5"}));  // kept, and paging has ended
  EXPECT_FALSE(replies().state().canLoadMore());
}

TEST_F(RepliesTest, ConversationOfTheTweetAloneIsNoDataAndAFailureIsError) {
  replies();
  testing::runUntilIdle();
  // Once the focal tweet is taken out the first page is empty, and with no earlier replies to
  // keep, the state is NoData.
  replies().pages.at(0).setValue(conversation({tweetJson("100", "focal")}, ""));
  testing::runUntilIdle();
  EXPECT_TRUE(replies().state().is<RepliesState::NoData>());

  replies().load();  // the retry
  testing::runUntilIdle();
  // The retry runs on the same notifier, so its request is the second one and has index 1.
  replies().pages.at(1).setError(std::make_exception_ptr(std::runtime_error("down")));
  testing::runUntilIdle();
  EXPECT_TRUE(replies().state().is<RepliesState::Error>());
}

TEST_F(RepliesTest, AuthorsMatchedBeforeAFailingBlockListReadStillLeave) {
  // Stored before the page is answered, because the block list is read while that page is
  // filtered.
  storeBlockListFailingAt43(database, dir.path());
  const auto by = [](const std::string& id, const std::string& author) {
    auto tweet = replyTo(id, "100");
    tweet["core"].as_object()["user_results"].as_object()["result"] = data_test::userJson(author, "U" + author, "u" + author);
    // The author's id stands both in the user record and in this field, so both are set to the
    // same author.
    tweet["legacy"].as_object()["user_id_str"] = author;
    return tweet;
  };
  replies();
  testing::runUntilIdle();
  // The order matters: 42 has to come before 43 to be matched ahead of the failure. Reply 3 then
  // leaves by the match already made, while 43, whose row could not be read, and 44, who is on no
  // list, stay.
  replies().pages.at(0).setValue(conversation({tweetJson("100", "focal"), by("1", "42"), by("2", "43"), by("3", "42"),
                                               by("4", "44")},
                                              ""));
  testing::runUntilIdle();
  // Author 42 was matched at reply 1, before the read for reply 2 failed: both of 42's replies leave.
  EXPECT_EQ(shown(), (std::vector<std::string>{"2", "4"}));
}

TEST_F(RepliesTest, AReplacedPreferenceStoreLoadsTheRepliesAgain) {
  // The store of another account takes the place of this one.
  auto current = std::make_shared<std::shared_ptr<prefs::PreferenceStore>>(store);
  // The store comes from a callback here, not from a fixed value, so that building the provider
  // again can give a different store.
  container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
      sharedPreferencesProvider.overrideWith([current](state::Ref&) { return *current; }),
      localDatabaseProvider.overrideWithValue(database)});
  // After the invalidation this pointer serves for a comparison of addresses and is not followed,
  // since the old notifier may be gone.
  ScriptedReplies* first = &replies();
  testing::runUntilIdle();
  first->pages.at(0).setValue(conversation({tweetJson("100", "focal"), replyTo("1", "100")}, ""));
  testing::runUntilIdle();
  ASSERT_EQ(shown(), std::vector<std::string>{"1"});
  *current = prefs::PreferenceStore::load(dir / "other.json");
  // Changing the shared pointer alone tells nobody; the invalidation makes the callback run again
  // and what depends on the store start anew.
  container->invalidate(sharedPreferencesProvider);
  testing::runUntilIdle();
  ScriptedReplies& again = replies();
  testing::runUntilIdle();
  EXPECT_NE(&again, first) << "the notifier is made anew";
  EXPECT_TRUE(again.state().is<RepliesState::Loading>());
  ASSERT_EQ(again.pages.size(), 1U) << "and asks for the first page again";
  // The new notifier counts its requests from 0 again. Reply 2 is new on this page, so the old
  // list could not pass for the result.
  again.pages.at(0).setValue(conversation({tweetJson("100", "focal"), replyTo("1", "100"), replyTo("2", "100")}, ""));
  testing::runUntilIdle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "2"}));
}

// Three media come in and two entries go out, as tweet b repeats the first picture of a. The entry
// keeps a, which stands first in the list; no dates are set here. The tweet without media adds
// nothing.
TEST(MediaTimelineTest, EachMediumOnceWithTheEarliestTweet) {
  data::LegacyTweetData a;
  a.id = "a";
  a.media = {data::ImageMediaData{"https://p/1", 1.0}, data::ImageMediaData{"https://p/2", 1.0}};
  data::LegacyTweetData b;
  b.id = "b";
  b.media = {data::ImageMediaData{"https://p/1", 1.0}};
  data::LegacyTweetData none;
  const auto entries = mediaTimelineEntries({a, none, b});
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].tweet.id, "a");
  EXPECT_EQ(entries[1].media.bestUrl(), "https://p/2?name=large&format=png");
  EXPECT_TRUE(mediaTimelineEntries({}).empty());
}

}  // namespace
}  // namespace murmel::timeline
