// The detail page's tweet and its replies against the fake service with a real captured conversation:
// the tweet asked for is the one shown wherever it sits in the conversation, a tweet at hand costs no
// request, failures are the error state, and the replies come page by page until the conversation ends.

#include <gtest/gtest.h>

#include "conversation_service.h"
#include "murmel/detail/tweet_detail.h"
#include "murmel/timeline/replies.h"

namespace murmel::detail {
namespace {

using testing::Reply;
using namespace detail::test;

// Runs tweet and reply notifiers against a scripted fake service. Each test puts its replies on
// the service first, then drives a notifier taken from the session's container, and checks the
// state it ends in and, in most tests, the requests the service recorded. Queued replies are used
// up in the order of the requests, so they must be queued before the load that needs them. Tweet
// loads mostly go through `load`, which also keeps a subscription alive; the reply tests hold
// their own.
class TweetDetailTest : public ::testing::Test {
 protected:
  TweetDetailNotifier& detail(const std::string& id) { return session.container->read(tweetDetailProvider(id).notifier()); }
  // Listens before loading, so the provider has a listener while its request runs. `watching`
  // holds one subscription at a time: the next call replaces it, so finish with the returned
  // state, which is a reference, before loading another id.
  const state::AsyncValue<data::LegacyTweetData>& load(const std::string& id) {
    auto& notifier = detail(id);
    watching = session.container->listen(tweetDetailProvider(id), [](const auto&) {});
    testing::runSync(notifier.load(std::nullopt));
    return notifier.state();
  }

  SignedInSession session;
  // Declared after `session` so that it is destroyed first, while the container it listens to
  // still exists.
  state::Subscription watching;
};

TEST_F(TweetDetailTest, OpenedByIdShowsThatTweetWhereverItSitsInTheConversation) {
  // The service sends the whole conversation, root first, whichever of its tweets was asked for.
  session.service.on("GET", kDetailPath, Reply::json(data_test::readCapture("twscrape/raw_tweet_details.json")));
  for (const std::string id : {kRootId, kThreadReplyId, kDeepReplyId}) {
    SCOPED_TRACE(id);
    // Forgets the previous id's request, so the count of one below belongs to this id alone.
    session.service.clearRequests();
    const auto& state = load(id);
    ASSERT_TRUE(state.hasValue());
    EXPECT_EQ(state.value().id, id);
    const auto requests = session.detailRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("focalTweetId").as_string(), id);
    EXPECT_FALSE(requests[0].contains("cursor"));
    if (id == kThreadReplyId) {
      EXPECT_EQ(state.value().parentTweetId, std::optional<std::string>(kRootId));
    }
  }
}

TEST_F(TweetDetailTest, ATweetAtHandIsShownWithoutARequest) {
  data::LegacyTweetData given;
  given.id = given.originalId = "777";
  given.text = "at hand";
  auto& notifier = detail("777");
  EXPECT_TRUE(notifier.state().isLoading());
  testing::runSync(notifier.load(given));
  EXPECT_EQ(notifier.state().value(), given);
  // Counts requests of every kind, not only those for the conversation.
  EXPECT_EQ(session.service.requestCount(), 0u);
}

TEST_F(TweetDetailTest, EveryFailureIsTheErrorState) {
  struct Case {
    const char* name;
    Reply reply;
  };
  std::vector<Case> cases = {
      {"server error", Reply::code(500)},
      {"not json", Reply::html("<html>maintenance</html>")},
      {"service error list", Reply::errors(144, "No status found with that ID.")},
      {"conversation without that tweet", Reply::json(data_test::readCapture("fxtwitter/TweetDetail/20.json"))},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The reply is moved out of its case, so each case can be served only once.
    session.service.enqueue("GET", kDetailPath, std::move(cases[i].reply));
    // Every case loads an id of its own, "9000" to "9003", so an error left by an earlier case
    // cannot pass for this one's.
    const auto& state = load("900" + std::to_string(i));
    EXPECT_TRUE(state.hasError());
  }
}

TEST_F(TweetDetailTest, RepliesComePageByPageUntilTheConversationEnds) {
  const ConversationPages pages = splitConversation(10);
  ASSERT_FALSE(pages.cursor.empty());
  ASSERT_EQ(pages.firstThreads, 10u);
  ASSERT_EQ(pages.secondThreads, 24u);
  session.service.enqueue("GET", kDetailPath, Reply::json(pages.first));
  session.service.enqueue("GET", kDetailPath, Reply::json(pages.second));

  const data::LegacyTweetData root =
      data::LegacyTweetData::fromV3(data_test::captureTweet("twscrape/raw_tweet_details.json", kRootId));
  auto& replies = session.container->read(timeline::repliesProvider(root).notifier());
  auto keep = session.container->listen(timeline::repliesProvider(root), [](const timeline::RepliesState&) {});
  // Nothing here asks for the first page; reading the provider is enough to start it. Waiting for
  // the end of Loading, not for Data, lets a failed load reach the next assertion at once.
  ASSERT_TRUE(testing::runUntil([&] { return !replies.state().is<timeline::RepliesState::Loading>(); }));
  ASSERT_TRUE(replies.state().is<timeline::RepliesState::Data>());
  EXPECT_EQ(replies.state().replies().size(), 10u);
  EXPECT_EQ(replies.state().replies().front().id, kThreadReplyId);  // the thread's head, not its later tweets
  EXPECT_TRUE(replies.state().canLoadMore());

  testing::runSync(replies.loadMore());
  const auto& all = replies.state().replies();
  // The second page is appended: 10 threads from the first and 24 from the second make 34.
  EXPECT_EQ(all.size(), 34u);
  for (const auto& reply : all) EXPECT_EQ(reply.parentTweetId, std::optional<std::string>(kRootId)) << reply.id;
  EXPECT_FALSE(replies.state().canLoadMore());  // page two carries no cursor

  const auto requests = session.detailRequests();
  // The root tweet comes from the capture, so both requests are for replies.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].at("focalTweetId").as_string(), kRootId);
  EXPECT_EQ(requests[1].at("cursor").as_string(), pages.cursor);
}

TEST_F(TweetDetailTest, AFailedFurtherPageIsTheErrorAndTheRetryStartsAgain) {
  const ConversationPages pages = splitConversation(10);
  session.service.enqueue("GET", kDetailPath, Reply::json(pages.first));
  session.service.enqueue("GET", kDetailPath, Reply::code(503));
  session.service.enqueue("GET", kDetailPath, Reply::json(pages.first));
  const data::LegacyTweetData root =
      data::LegacyTweetData::fromV3(data_test::captureTweet("twscrape/raw_tweet_details.json", kRootId));
  auto& replies = session.container->read(timeline::repliesProvider(root).notifier());
  auto keep = session.container->listen(timeline::repliesProvider(root), [](const timeline::RepliesState&) {});
  // Further pages can be asked for only once the first is in, so this also waits for the first
  // queued reply to be used.
  ASSERT_TRUE(testing::runUntil([&] { return replies.state().canLoadMore(); }));
  testing::runSync(replies.loadMore());
  EXPECT_TRUE(replies.state().is<timeline::RepliesState::Error>());
  // Takes the third queued reply, page one again. The count is 10 and not 20 because the retry
  // replaces the earlier replies.
  testing::runSync(replies.loadFirstPage());
  EXPECT_EQ(replies.state().replies().size(), 10u);
}

}  // namespace
}  // namespace murmel::detail
