// The conversion of timeline replies into the wrapper's records, on small hand-written pages: which
// entries give which records, conversation modules, quoted and retweeted tweets, carriers, cursors, user
// lists and mentions.

#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "page_json.h"
#include "record_text.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

using namespace testjson;

// Throws with the decoder's own text, so a mistake in a hand-written page stops the test instead
// of passing as an empty timeline.
Timeline decodeTimeline(const std::string& json) {
  auto result = standardSerializers().decode<Timeline>(json);
  if (!result) throw std::runtime_error(result.error().text());
  return std::move(result).value();
}

// Runs the JSON through the real serializers, so the tests below cover decoding and flattening as
// well as the conversion.
std::vector<TimelineAddEntry> entriesOf(const std::string& json) {
  return instructionToEntry(decodeTimeline(json).instructions);
}

// Each case is a whole page with one add instruction. In the expected text, tweet("1", "10") reads
// "1@10"; "replies[...]", "q(...)" and "rt(...)" hold nested records, and "lists[...]" and
// "users[...]" are carriers. The third argument of tweet() is the quoted tweet, the fourth the
// retweeted one.
TEST(TweetEntriesConverter, EachKindOfEntryGivesItsRecordOrNone) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    // One text per record, not per entry: an entry that is dropped has no place here, so an empty
    // list means that the page gives no records at all.
    std::vector<std::string> records;
  };
  const std::string t1 = tweet("1", "10"), t2 = tweet("2", "20"), t3 = tweet("3", "30");
  const std::vector<Case> cases = {
      {"plain tweet", {tweetEntry("tweet-1", t1)}, {"1@10"}},
      {"visibility wrapper", {tweetEntry("tweet-1", withVisibility(t1))}, {"1@10"}},
      {"tombstone item", {tweetEntry("tweet-1", tombstone())}, {}},
      {"item without result", {itemEntry("tweet-1", R"({"itemType":"TimelineTweet","__typename":"TimelineTweet",)"
                                                    R"("tweetDisplayType":"Tweet","tweet_results":{}})")},
       {}},
      {"promoted tweet", {tweetEntry("promoted-1", t1, R"({"advertiser_results":{}})")}, {"1@10 promoted"}},
      {"conversation of three", {moduleEntry("conversationthread-1", {tweetItem(t1), tweetItem(t2), tweetItem(t3)})},
       {"1@10 replies[2@20,3@30]"}},
      {"conversation with a tombstone reply",
       {moduleEntry("conversationthread-1", {tweetItem(t1), tweetItem(tombstone()), tweetItem(t3)})},
       {"1@10 replies[3@30]"}},
      {"conversation whose first tweet is a tombstone",
       {moduleEntry("conversationthread-1", {tweetItem(tombstone()), tweetItem(t2)})},
       {}},
      {"cursor inside a conversation is skipped",
       {moduleEntry("conversationthread-1", {tweetItem(t1), cursorItem("ShowMore", "S"), tweetItem(t2)})},
       {"1@10 replies[2@20]"}},
      {"listToFollowModule anywhere in the id", {moduleEntry("home-listToFollowModule-7", {tweetItem(t1)})}, {}},
      {"the word in another letter case is no match", {moduleEntry("ListToFollowModule-7", {tweetItem(t1)})},
       {"1@10"}},
      {"module of lists", {moduleEntry("lists-1", {listItem("5", "Friends"), listItem("6", "Work")})},
       {"lists[Friends,Work]"}},
      {"single list item", {itemEntry("list-5", listItem("5", "Friends"))}, {"lists[Friends]"}},
      {"single user item", {itemEntry("user-11", userItem(user("11")))}, {"users[11]"}},
      {"cursors give nothing",
       {cursorEntry("cursor-top-1", "Top", "T"), itemEntry("cursor-2", cursorItem("Bottom", "B"))},
       {}},
      {"module without items", {moduleEntry("conversationthread-1", {})}, {}},
      {"retweet of a quoting tweet", {tweetEntry("tweet-1", tweet("1", "10", "", tweet("2", "20", t3)))},
       {"1@10 rt(2@20 q(3@30))"}},
      {"quoted tombstone leaves quoted absent", {tweetEntry("tweet-1", tweet("1", "10", tombstone()))}, {"1@10"}},
      {"order is kept, dropped entries leave no gap",
       {tweetEntry("tweet-1", t1), tweetEntry("tweet-9", tombstone()), tweetEntry("tweet-3", t3)},
       {"1@10", "3@30"}},
  };
  for (const auto& c : cases) {
    // Takes the same path as tweetPage: decode, flatten, convert. Comparing the whole list checks
    // the order and the number of records along with their content.
    const auto records = tweetEntriesConverter(entriesOf(timeline({addEntries(c.entries)})));
    EXPECT_EQ(describeAll(records), c.records) << c.name;
  }
}

// The first item is a user, so moduleRecord falls through its list and tweet branches to the line
// it logs and prints. Two users in the module still make one line, since it is written per module
// and not per item.
TEST(TweetEntriesConverter, AModuleOfUsersIsSkippedWithOneLine) {
  // Both captures must start before the conversion, because the line is written while it runs.
  murmel::log::Capture log;
  ::testing::internal::CaptureStdout();
  const auto records = tweetEntriesConverter(
      entriesOf(timeline({addEntries({moduleEntry("who-to-follow", {userItem(user("11")), userItem(user("12"))})})})));
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(records.empty());
  const auto messages = log.messages();
  // An assertion and not an expectation, because the lines below index messages[0].
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(console, messages[0] + "\n") << "the same line on the console, whether or not a log is attached";
  // rfind with position 0 can only match at the start, so this is a test for the prefix.
  EXPECT_EQ(messages[0].rfind("TimelineTimelineModule: ", 0), 0u) << messages[0];
  // The line also carries the text of the first item, which tells a reader of the log what kind of
  // module was skipped.
  EXPECT_NE(messages[0].find("TimelineUser"), std::string::npos);
}

// The tweet sits in a visibility wrapper so that `raw` and `tweet` differ: `raw` must still show
// the wrapper, while `tweet` must be the one inside it.
TEST(TweetEntriesConverter, RecordsKeepTheRawResultAndShareTheModels) {
  const auto entries =
      entriesOf(timeline({addEntries({tweetEntry("tweet-1", withVisibility(tweet("1", "10")), R"({"x":1})")})}));
  const auto records = tweetEntriesConverter(entries);
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  ASSERT_TRUE(record.raw && record.raw->result);
  EXPECT_TRUE(record.raw->result->is<TweetWithVisibilityResults>());
  // Compares the pointers, not the contents: a deep copy of the tweet would be equal in value and
  // still fail here. The next line does the same for the user.
  EXPECT_EQ(record.tweet.shared(), record.raw->result->as<TweetWithVisibilityResults>()->tweet.shared());
  EXPECT_EQ(record.user.shared(), record.tweet->core->userResults->result.shared());
  EXPECT_EQ(record.promotedMetadata, RawJson(R"({"x":1})"));
  // First that the vector exists, then that it is empty: a tweet outside a conversation has an
  // empty reply list and not a null one.
  ASSERT_TRUE(record.reply);
  EXPECT_TRUE(record.reply->empty());
}

// Tweet 1 is promoted and retweets tweet 2, which quotes tweet 3. The marker belongs to the entry,
// so it must stay on the outer record and not pass down through the two nested calls of
// buildTweetApiUtils.
TEST(TweetEntriesConverter, NestedRecordsHaveNoRepliesAndNoPromotedMarker) {
  const auto records = tweetEntriesConverter(entriesOf(timeline({addEntries(
      {tweetEntry("promoted-1", tweet("1", "10", "", tweet("2", "20", tweet("3", "30"))), R"({"ad":true})")})})));
  ASSERT_EQ(records.size(), 1u);
  const auto& retweeted = *records[0].retweeted;
  EXPECT_FALSE(retweeted.promotedMetadata);
  EXPECT_TRUE(retweeted.replies().empty());
  ASSERT_TRUE(retweeted.quoted);
  EXPECT_FALSE(retweeted.quoted->promotedMetadata);
  EXPECT_TRUE(retweeted.quoted->replies().empty());
  // The quote belongs to tweet 2, so it shows up under `retweeted` and not on the outer record.
  EXPECT_FALSE(records[0].quoted);
}

// Six instructions, of which three count. The two add instructions stand on either side of the
// replacing one, so the expected ids show that its entry lands between them and is not put at the
// end.
TEST(InstructionToEntry, AddedAndReplacingEntriesInOrderOthersNothing) {
  const std::string page = timeline({
      R"({"type":"TimelineClearCache"})",
      pinEntry(tweetEntry("tweet-9", tweet("9", "90"))),
      addEntries({tweetEntry("tweet-1", tweet("1", "10")), cursorEntry("cursor-bottom-1", "Bottom", "B1")}),
      replaceEntry("cursor-top-0", cursorEntry("cursor-top-0", "Top", "T2")),
      addEntries({tweetEntry("tweet-2", tweet("2", "20"))}),
      R"({"type":"TimelineTerminateTimeline","direction":"Top"})",
  });
  std::vector<std::string> ids;
  for (const auto& e : entriesOf(page)) ids.push_back(e.entryId);
  // "tweet-9" is missing because it is only pinned; clearing the cache and terminating the
  // timeline add nothing either.
  EXPECT_EQ(ids, (std::vector<std::string>{"tweet-1", "cursor-bottom-1", "cursor-top-0", "tweet-2"}));
}

// Follows the empty entry list through the later steps as well: no records and a cursor pair with
// neither side set, without an exception.
TEST(InstructionToEntry, OnlyAPinnedEntryGivesNothing) {
  const auto entries = entriesOf(timeline({pinEntry(tweetEntry("tweet-9", tweet("9", "90")))}));
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(tweetEntriesConverter(entries).empty());
  EXPECT_EQ(entriesCursor(entries), CursorApiUtilsResponse{});
}

// Covers the three places a page cursor can come from (an entry, an item, a mentions cursor) and
// the rule that the first of each type wins. The instructions are given whole, so that a case can
// mix adding and replacing ones.
TEST(EntriesCursor, FirstTopAndFirstBottomInAnyLetterCase) {
  struct Case {
    const char* name;
    std::vector<std::string> instructions;
    const char* top;     // "" for none
    const char* bottom;  // "" for none
  };
  const std::vector<Case> cases = {
      {"entries", {addEntries({cursorEntry("c1", "Top", "T1"), cursorEntry("c2", "Bottom", "B1")})}, "T1", "B1"},
      {"lower case", {addEntries({cursorEntry("c1", "top", "T1"), cursorEntry("c2", "bottom", "B1")})}, "T1", "B1"},
      {"items", {addEntries({itemEntry("c1", cursorItem("Bottom", "B1"))})}, "", "B1"},
      {"other types ignored", {addEntries({cursorEntry("c1", "ShowMoreThreads", "S"), cursorEntry("c2", "Gap", "G")})},
       "", ""},
      {"the earlier bottom wins over a replacing one",
       {addEntries({cursorEntry("c2", "Bottom", "B1")}), replaceEntry("c2", cursorEntry("c2", "Bottom", "B2"))}, "",
       "B1"},
      {"a replacing bottom counts when it is the first",
       {addEntries({cursorEntry("c1", "Top", "T1")}), replaceEntry("c2", cursorEntry("c2", "Bottom", "B2"))}, "T1",
       "B2"},
      {"mentions cursor",
       {addEntries({entry("c3", R"({"entryType":"MentionsTimelineTimelineCursor",)"
                                R"("operation":{"cursor":{"cursorType":"Bottom","value":"M1"}}})")})},
       "", "M1"},
      {"mentions cursor without its cursor",
       {addEntries({entry("c3", R"({"entryType":"MentionsTimelineTimelineCursor","operation":{}})")})}, "", ""},
      {"cursors inside modules are not page cursors",
       {addEntries({moduleEntry("m", {tweetItem(tweet("1", "10")), cursorItem("Bottom", "X")})})}, "", ""},
  };
  for (const auto& c : cases) {
    const auto pair = entriesCursor(entriesOf(timeline(c.instructions)));
    // An absent cursor is compared as an empty string, which is why the cases write "" for none.
    EXPECT_EQ(pair.top ? pair.top->value : "", c.top) << c.name;
    EXPECT_EQ(pair.bottom ? pair.bottom->value : "", c.bottom) << c.name;
  }
}

// Of the four entries two count: user 99 is inside a module and the cursor is no user item, so
// both are passed over and users 11 and 12 remain in page order.
TEST(UserEntries, UserItemsInOrderEachWithItsUser) {
  const auto entries = entriesOf(timeline({addEntries({
      itemEntry("user-11", userItem(user("11", "eleven"))),
      moduleEntry("who-to-follow", {userItem(user("99"))}),
      cursorEntry("cursor-bottom", "Bottom", "B"),
      itemEntry("user-12", userItem(user("12", "twelve"))),
  })}));
  const auto users = userEntriesConverter(entries);
  // Stops here on a wrong count, since users[0] and users[1] are read below.
  ASSERT_EQ(users.size(), 2u);
  const UserApiUtils first = buildUserResponse(users[0]);
  // The same object, not an equal one: userEntriesConverter copies the Ref and buildUserResponse
  // keeps it as `raw`.
  EXPECT_EQ(first.raw.shared(), users[0].shared());
  EXPECT_EQ(first.user->restId, "11");
  EXPECT_EQ(first.user->legacy->screenName, "eleven");
  EXPECT_EQ(buildUserResponse(users[1]).user->restId, "12");
}

// Checks a page from end to end, including that the raw part still holds the reply and the entries
// that tweetPage moves into it at the end.
TEST(TweetPage, HoldsTheReplyInstructionsEntriesHeaderAndCursors) {
  auto reply = std::make_shared<murmel::http::Response>();
  // tweetPage builds the header record on the way, and that may throw when the service's
  // diagnostic headers are missing, so the reply carries them. Of the rate-limit headers only the
  // remaining count is given.
  auto headers = std::make_shared<murmel::http::Headers>(murmel::http::Headers{
      {"x-connection-hash", "h"},
      {"x-content-type-options", "nosniff"},
      {"x-frame-options", "SAMEORIGIN"},
      {"x-transaction-id", "t"},
      {"x-twitter-response-tags", "BouncerCompliant"},
      {"x-rate-limit-remaining", "49"},
  });
  reply->headers = headers;
  const Timeline page = decodeTimeline(timeline({addEntries(
      {tweetEntry("tweet-1", tweet("1", "10")), cursorEntry("c1", "Top", "T"), cursorEntry("c2", "Bottom", "B")})}));
  const TweetListApiUtilsResponse converted = tweetPage(reply, page);
  ASSERT_TRUE(converted.raw);
  // Compares shared pointers, so the page must hold this very reply and not a copy.
  EXPECT_EQ(converted.raw->response, reply);
  EXPECT_EQ(converted.raw->instruction, page.instructions);
  // All three entries are kept, the two cursors included, although only one of them gives a
  // record.
  EXPECT_EQ(converted.raw->entry.size(), 3u);
  ASSERT_TRUE(converted.header);
  EXPECT_EQ(converted.header->raw, headers);
  EXPECT_EQ(converted.header->rateLimitRemaining, 49);
  // A limit and a reset time that the reply does not send read as 0, while the remaining count,
  // sent as the text "49", is read as a number.
  EXPECT_EQ(converted.header->rateLimitLimit, 0);
  EXPECT_EQ(converted.header->rateLimitReset, 0);
  EXPECT_EQ(converted.cursor.top->value, "T");
  EXPECT_EQ(converted.cursor.bottom->value, "B");
  EXPECT_EQ(describeAll(converted.tweets()), (std::vector<std::string>{"1@10"}));
}

// Tweet 3 stands before tweet 1 in the JSON, so the result shows that the order of the reply is
// kept and not an order by id. Only user 20 is in the user table; user 77, who wrote tweet 1, is
// not.
TEST(Mentions, TweetsInReplyOrderWithTheirAuthors) {
  const std::string reply = R"({"globalObjects":{"tweets":{
      "3":{"conversation_id_str":"3","created_at":"x","display_text_range":[],"entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},
           "favorite_count":0,"favorited":false,"full_text":"third","id_str":"3","is_quote_status":false,"lang":"en",
           "quote_count":0,"reply_count":0,"retweet_count":0,"retweeted":false,"user_id_str":"20"},
      "1":{"conversation_id_str":"1","created_at":"x","display_text_range":[],"entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},
           "favorite_count":0,"favorited":false,"full_text":"first","id_str":"1","is_quote_status":false,"lang":"en",
           "quote_count":0,"reply_count":0,"retweet_count":0,"retweeted":false,"user_id_str":"77"}},
    "users":{"20":{"entities":{},"id_str":"20","screen_name":"twenty"}}},
    "timeline":{"id":"m","instructions":[]}})";
  auto decoded = standardSerializers().decode<GetMentionsResponse>(reply);
  ASSERT_TRUE(decoded) << decoded.error().text();
  const auto records = mentionsToTweets(*decoded);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].tweet->restId, "3");
  EXPECT_EQ(records[0].tweet->legacy->fullText, "third");
  EXPECT_EQ(records[0].user->restId, "20");
  EXPECT_EQ(records[0].user->id, "20");
  EXPECT_EQ(records[0].user->legacy->screenName, "twenty");
  EXPECT_FALSE(records[0].user->affiliatesHighlightedLabel) << "the reply has no such label";
  // The author must be reachable both ways, through the record and through the tweet's own core,
  // because mentionsToTweets sets the record's user from the built tweet.
  EXPECT_EQ(records[0].tweet->core->userResults->result, records[0].user);
  // A mention does not come from an item result, so there is nothing to keep as `raw`; its reply
  // list reads as empty.
  EXPECT_FALSE(records[0].raw);
  EXPECT_TRUE(records[0].replies().empty());
  // The author of the second is not in the reply: an empty id and the default profile.
  EXPECT_EQ(records[1].tweet->restId, "1");
  EXPECT_EQ(records[1].user->restId, "");
  EXPECT_EQ(records[1].user->id, "");
  EXPECT_FALSE(records[1].user->legacy->screenName);
  EXPECT_EQ(records[1].user->legacy->followersCount, 0);
  // Records without raw still write their stored form (not read back: such records are never stored).
  EXPECT_EQ(records[1].toJson().at("raw").as_string(), "null");

  // Here globalObjects is present but has no tweets, which takes the early return and gives an
  // empty list.
  auto empty = standardSerializers().decode<GetMentionsResponse>(R"({"globalObjects":{},"timeline":{"id":"m","instructions":[]}})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(mentionsToTweets(*empty).empty());
}

// The two pages differ in size, one tweet against two, so the count alone tells which key was
// read.
TEST(UserTweetsWireKeys, TheCurrentTimelineKeyIsReadAndTheStoredKeyWins) {
  const std::string page = timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10"))})});
  const std::string other = timeline({addEntries({tweetEntry("tweet-2", tweet("2", "20")), tweetEntry("tweet-3", tweet("3", "30"))})});
  // Follows the pointers down to timelineV2 whichever key the JSON used, because both spellings
  // are decoded into that one member.
  auto count = [](const std::string& json) {
    auto decoded = standardSerializers().decode<UserTweetsResponse>(json);
    if (!decoded) throw std::runtime_error(decoded.error().text());
    return tweetEntriesConverter(instructionToEntry(decoded->data->user->result->timelineV2->timeline->instructions)).size();
  };
  // The four closing braces end the result, the user, the data and the reply; the members passed
  // in must close their own.
  auto reply = [](const std::string& members) { return R"({"data":{"user":{"result":{"__typename":"User",)" + members + "}}}}"; };
  EXPECT_EQ(count(reply(R"("timeline":{"timeline":)" + page + "}")), 1u);
  EXPECT_EQ(count(reply(R"("timeline_v2":{"timeline":)" + other + "}")), 2u);
  // Both present: "timeline_v2" is taken wherever it stands.
  EXPECT_EQ(count(reply(R"("timeline":{"timeline":)" + page + R"(},"timeline_v2":{"timeline":)" + other + "}")), 2u);
  EXPECT_EQ(count(reply(R"("timeline_v2":{"timeline":)" + other + R"(},"timeline":{"timeline":)" + page + "}")), 2u);
  // Neither: an empty timeline, as before.
  EXPECT_EQ(count(reply(R"("legacy":{})")), 0u);
  // Writing keeps the one stored spelling.
  auto decoded = standardSerializers().decode<UserTweetsResult>(R"({"__typename":"User","timeline":{"timeline":)" + page + "}}");
  ASSERT_TRUE(decoded);
  const std::string written = standardSerializers().encode(*decoded);
  EXPECT_EQ(written.rfind(R"({"__typename":"User","timeline_v2":{)", 0), 0u) << written;
}

}  // namespace
}  // namespace tarvix
