// Every reply root of the timeline operations: a hand-made page decodes through its envelope chain,
// a reply without data decodes to the chain built empty, and the service's errors, which the roots do not
// keep, are read from the same reply (ReplyErrors) whatever their shape, without costing the page.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// The service's errors of a reply, as the wrapper reads them.
std::vector<ServiceError> errorsRead(std::string_view json) {
  auto read = standardSerializers().decode<ReplyErrors>(json);
  return read && read->errors ? *read->errors : std::vector<ServiceError>{};
}

struct Decoded {
  bool ok = false;
  std::string failure;
  std::optional<Timeline> timeline;  // absent when the chain has no timeline (a follow reply without result)
  std::vector<ServiceError> errors;  // read from the same reply
  std::string encoded;
  std::uint32_t hash = 0;
};

template <class Root>
std::function<Decoded(std::string_view)> decoder(std::function<const Timeline*(const Root&)> timelineOf) {
  return [timelineOf](std::string_view json) {
    Decoded out;
    auto result = standardSerializers().decode<Root>(json);
    if (!result) {
      out.failure = result.error().text();
      return out;
    }
    out.ok = true;
    if (const Timeline* t = timelineOf(*result)) out.timeline = *t;
    out.errors = errorsRead(json);
    out.encoded = standardSerializers().encode(*result);
    out.hash = result->hashCode();
    return out;
  };
}

struct RootCase {
  const char* name;
  std::string before;  // the envelopes around the page, up to the timeline
  std::string after;
  std::function<Decoded(std::string_view)> decode;
  const char* emptyEncoding;  // what a root decoded from {} writes ("" when {} does not decode)
};

std::vector<RootCase> roots() {
  return {
      {"TimelineResponse", R"({"data":{"home":{"home_timeline_urt":)", "}}}",
       decoder<TimelineResponse>([](const auto& r) { return r.data->home->homeTimelineUrt.get(); }),
       R"({"data":{"home":{"home_timeline_urt":{"instructions":[]}}}})"},
      {"SearchTimelineResponse", R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":)", "}}}}",
       decoder<SearchTimelineResponse>([](const auto& r) { return r.data->searchByRawQuery->searchTimeline->timeline.get(); }),
       R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":{"instructions":[]}}}}})"},
      {"BookmarksResponse", R"({"data":{"bookmark_timeline_v2":{"timeline":)", "}}}",
       decoder<BookmarksResponse>([](const auto& r) { return r.data->bookmarkTimelineV2->timeline.get(); }),
       R"({"data":{"bookmark_timeline_v2":{"timeline":{"instructions":[]}}}})"},
      {"TweetDetailResponse", R"({"data":{"threaded_conversation_with_injections_v2":)", "}}",
       decoder<TweetDetailResponse>([](const auto& r) { return r.data->threadedConversationWithInjectionsV2.get(); }),
       R"({"data":{"threaded_conversation_with_injections_v2":{"instructions":[]}}})"},
      {"TweetFavoritersResponse", R"({"data":{"favoriters_timeline":{"timeline":)", "}}}",
       decoder<TweetFavoritersResponse>([](const auto& r) { return r.data->favoritersTimeline->timeline.get(); }),
       R"({"data":{"favoriters_timeline":{"timeline":{"instructions":[]}}}})"},
      {"TweetRetweetersResponse", R"({"data":{"retweeters_timeline":{"timeline":)", "}}}",
       decoder<TweetRetweetersResponse>([](const auto& r) { return r.data->retweetersTimeline->timeline.get(); }),
       R"({"data":{"retweeters_timeline":{"timeline":{"instructions":[]}}}})"},
      {"UserTweetsResponse", R"({"data":{"user":{"result":{"__typename":"User","timeline_v2":{"timeline":)", "}}}}}",
       decoder<UserTweetsResponse>([](const auto& r) { return r.data->user->result->timelineV2->timeline.get(); }), ""},
      {"FollowResponse", R"({"data":{"user":{"result":{"__typename":"User","timeline":{"timeline":)", "}}}}}",
       decoder<FollowResponse>([](const auto& r) -> const Timeline* {
         return r.data->user->result ? r.data->user->result->timeline->timeline.get() : nullptr;
       }),
       R"({"data":{"user":{}}})"},
      {"UserHighlightsTweetsResponse", R"({"data":{"user":{"result":{"__typename":"User","timeline":{"timeline":)", "}}}}}",
       decoder<UserHighlightsTweetsResponse>([](const auto& r) { return r.data->user->result->timeline->timeline.get(); }),
       ""},
      {"ListLatestTweetsTimelineResponse", R"({"data":{"list":{"tweets_timeline":{"timeline":)", "}}}}",
       decoder<ListLatestTweetsTimelineResponse>([](const auto& r) { return r.data->list->tweetsTimeline->timeline.get(); }),
       R"({"data":{"list":{"tweets_timeline":{"timeline":{"instructions":[]}}}}})"},
      {"ListMembersResponse", R"({"data":{"list":{"members_timeline":{"timeline":)", "}}}}",
       decoder<ListMembersResponse>([](const auto& r) { return r.data->list->membersTimeline->timeline.get(); }),
       R"({"data":{"list":{"members_timeline":{"timeline":{"instructions":[]}}}}})"},
      {"ListsManagementPageTimelineResponse",
       R"({"data":{"viewer":{"list_management_timeline":{"responseObjects":{"feedbackActions":[]},"timeline":)", "}}}}",
       decoder<ListsManagementPageTimelineResponse>(
           [](const auto& r) { return r.data->viewer->listManagementTimeline->timeline.get(); }),
       R"({"data":{"viewer":{"list_management_timeline":{"timeline":{"instructions":[]}}}}})"},
      {"CombinedListsResponse", R"({"data":{"user":{"result":{"__typename":"User","timeline":{"timeline":)",
       R"(,"responseObjects":[1,"x"]}}}}})",
       decoder<CombinedListsResponse>([](const auto& r) { return r.data->user->result->timeline->timeline.get(); }),
       R"({"data":{"user":{"result":{"timeline":{"timeline":{"instructions":[]}}}}}})"},
  };
}

TEST(ReplyRoots, EveryRootDecodesAHandMadePageDownToItsEntries) {
  const std::string page = readFile(fixtureDir() / "timeline_page.json");
  for (const auto& root : roots()) {
    SCOPED_TRACE(root.name);
    const Decoded d = root.decode(root.before + page + root.after);
    ASSERT_TRUE(d.ok) << d.failure;
    ASSERT_TRUE(d.timeline);
    EXPECT_EQ(d.timeline->instructions.size(), 7u);
    const auto entries = entriesOf(*d.timeline);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.front().entryId, "tweet-1");
    EXPECT_EQ(entries.back().entryId, "cursor-top-2");
    EXPECT_TRUE(d.errors.empty());
  }
}

TEST(ReplyRoots, AReplyCarryingOnlyErrorsExposesThemInsteadOfPassingForAnEmptyPage) {
  const std::string reply =
      R"({"errors":[{"message":"Rate limit exceeded","code":88,"kind":"Permissions","extensions":{"code":88}},)"
      R"({"message":"Timeout"}]})";
  for (const auto& root : roots()) {
    SCOPED_TRACE(root.name);
    const Decoded d = root.decode(reply);
    if (std::string(root.emptyEncoding).empty()) {
      // These roots need the user's type name, so a reply without data fails as before.
      EXPECT_FALSE(d.ok);
      EXPECT_NE(d.failure.find("with null for non-nullable field \"typename\"."), std::string::npos) << d.failure;
      continue;
    }
    ASSERT_TRUE(d.ok) << d.failure;
    EXPECT_TRUE(!d.timeline || d.timeline->instructions.empty());
    ASSERT_EQ(d.errors.size(), 2u);
    EXPECT_EQ(d.errors[0].code, 88);
    EXPECT_EQ(d.errors[0].message, "Rate limit exceeded");
    EXPECT_EQ(d.errors[0].kind, "Permissions");
    EXPECT_FALSE(d.errors[1].code);
    EXPECT_EQ(d.errors[1].message, "Timeout");
  }
  EXPECT_EQ(roots()[6].decode(reply).failure,
            "Deserializing to 'UserTweetsResponse' failed due to: Tried to build class \"UserTweetsResponse\" but nested "
            "builder for field \"data\" threw: Tried to build class \"UserTweetsData\" but nested builder for field \"user\" "
            "threw: Tried to build class \"UserTweetsUser\" but nested builder for field \"result\" threw: Tried to "
            "construct class \"UserTweetsResult\" with null for non-nullable field \"typename\".");
}

TEST(ReplyRoots, ErrorsBesideAFullPageLeaveThePageIntact) {
  const std::string page = readFile(fixtureDir() / "timeline_page.json");
  const auto all = roots();
  const RootCase& home = all[0];
  const Decoded d = home.decode(R"({"errors":[{"message":"partial","code":214}],)" + home.before.substr(1) + page + home.after);
  ASSERT_TRUE(d.ok) << d.failure;
  EXPECT_EQ(entriesOf(*d.timeline).size(), 7u);
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_EQ(d.errors[0].code, 214);
}

// The roots declare no "errors": beside a page they are an unknown key, neither kept nor written back.
TEST(ReplyRoots, TheRootsKeepNoErrorsAndWriteNoneBack) {
  const std::string errors = R"({"errors":[{"message":"partial","code":214}],)";
  const std::string page = readFile(fixtureDir() / "timeline_page.json");
  for (const auto& root : roots()) {
    SCOPED_TRACE(root.name);
    const Decoded with = root.decode(errors + root.before.substr(1) + page + root.after);
    const Decoded without = root.decode(root.before + page + root.after);
    ASSERT_TRUE(with.ok) << with.failure;
    EXPECT_EQ(with.encoded, without.encoded);
    EXPECT_EQ(with.hash, without.hash);
  }
  const auto same = [&errors]<class Root>(const Root*, const std::string& reply) {
    const Root with = decodeOk<Root>(errors + reply.substr(1));
    EXPECT_EQ(with, decodeOk<Root>(reply)) << reply;
    EXPECT_EQ(encode(with), encode(decodeOk<Root>(reply)));
    EXPECT_EQ(with.toString().find("errors"), std::string::npos) << with.toString();
  };
  same(static_cast<const UserResponse*>(nullptr), R"({"data":{"user":{"result":{"__typename":"User","id":"VXNlcjox","rest_id":"1"}}}})");
  same(static_cast<const UsersResponse*>(nullptr), R"({"data":{"users":[]}})");
  same(static_cast<const AudioSpaceResponse*>(nullptr), R"({"data":{"audioSpace":{}}})");
  same(static_cast<const FleetLineListResponse*>(nullptr), R"({"threads":[]})");
}

// The service's error entries come in shapes nobody declared: a code as text, a message as a number, an
// entry that is no object. None of them may cost the page beside it; a member of another kind is as if
// absent and an entry that is no object is left out. The whole decode and the page decode agree.
TEST(ReplyRoots, OddlyShapedErrorsBesideAPageLeaveItWhole) {
  struct Case {
    const char* entry;
    std::size_t kept;  // entries that remain (0 or 1)
    std::optional<std::int64_t> code;
    std::optional<std::string> message;
  };
  const std::vector<Case> cases = {
      {R"({"code":"88","message":"Rate limit exceeded"})", 1, std::nullopt, "Rate limit exceeded"},
      {R"({"message":5,"code":88})", 1, 88, std::nullopt},
      {R"({"code":1.5,"message":["a"]})", 1, std::nullopt, std::nullopt},
      {R"({"code":8.8e1,"message":"big"})", 1, std::nullopt, "big"},
      {R"({"code":true,"message":null,"kind":7,"name":{"a":1},"source":false})", 1, std::nullopt, std::nullopt},
      {R"({"code":214,"path":"x","locations":3,"extensions":null,"tracing":[]})", 1, 214, std::nullopt},
      {R"({})", 1, std::nullopt, std::nullopt},
      {R"("Rate limit exceeded")", 0, std::nullopt, std::nullopt},
      {R"(88)", 0, std::nullopt, std::nullopt},
      {R"(null)", 0, std::nullopt, std::nullopt},
  };
  const std::string page = readFile(fixtureDir() / "timeline_page.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string errors = std::string(R"({"errors":[)") + c.entry + "],";
    for (const auto& root : roots()) {
      SCOPED_TRACE(root.name);
      const Decoded d = root.decode(errors + root.before.substr(1) + page + root.after);
      ASSERT_TRUE(d.ok) << d.failure;
      ASSERT_TRUE(d.timeline);
      EXPECT_EQ(entriesOf(*d.timeline).size(), 7u);
      ASSERT_EQ(d.errors.size(), c.kept);
      if (c.kept == 0) continue;
      EXPECT_EQ(d.errors[0].code, c.code);
      EXPECT_EQ(d.errors[0].message, c.message);
    }
    // The page decode of the timelines stands alike.
    const auto all = roots();
    const auto shown = standardSerializers().decodePage<TimelineResponse>(errors + all[0].before.substr(1) + page + all[0].after);
    ASSERT_TRUE(shown) << shown.error().text();
    EXPECT_EQ(entriesOf(*shown->data->home->homeTimelineUrt).size(), 7u);
    // A reply of errors alone keeps what can be kept.
    const auto alone = standardSerializers().decode<ReplyErrors>(std::string(R"({"errors":[)") + c.entry + "]}");
    ASSERT_TRUE(alone) << alone.error().text();
    EXPECT_EQ(alone->errors ? alone->errors->size() : 0u, c.kept);
  }
}

// An "errors" value that is no list at all (a text, a number, an object) is passed over like an unknown
// key: the page beside it stands.
TEST(ReplyRoots, AnErrorsValueThatIsNoListIsPassedOverAndThePageStands) {
  const std::string page = readFile(fixtureDir() / "timeline_page.json");
  const auto all = roots();
  for (const char* value : {R"("Rate limit exceeded")", "88", R"({"code":88})", "true", "1.5"}) {
    SCOPED_TRACE(value);
    const std::string errors = std::string(R"({"errors":)") + value + ",";
    for (const auto& root : all) {
      SCOPED_TRACE(root.name);
      const Decoded d = root.decode(errors + root.before.substr(1) + page + root.after);
      ASSERT_TRUE(d.ok) << d.failure;
      ASSERT_TRUE(d.timeline);
      EXPECT_EQ(entriesOf(*d.timeline).size(), 7u);
      EXPECT_TRUE(d.errors.empty());
    }
    const auto shown = standardSerializers().decodePage<TimelineResponse>(errors + all[0].before.substr(1) + page + all[0].after);
    ASSERT_TRUE(shown) << shown.error().text();
    EXPECT_EQ(entriesOf(*shown->data->home->homeTimelineUrt).size(), 7u);
    const auto alone = standardSerializers().decode<ReplyErrors>(std::string(R"({"errors":)") + value + "}");
    ASSERT_TRUE(alone) << alone.error().text();
    EXPECT_FALSE(alone->errors);
  }
}

// simdjson refuses a whole document for one integer beyond 64 bits (or a number beyond a double): such a
// number where nothing reads it costs nothing, and where a member reads it, it is the text of its digits
// (a count fails on it as on a text).
TEST(ReplyRoots, ANumberBeyondRangeFailsOnlyTheMemberThatReadsIt) {
  const std::string page = readFile(fixtureDir() / "timeline_page.json");
  const auto all = roots();
  const RootCase& home = all[0];
  const std::vector<std::string> beyond = {"18446744073709551616", "-9223372036854775809",
                                           "123456789012345678901234567890", "1e400", "-2.5E+999"};
  for (const std::string& number : beyond) {
    SCOPED_TRACE(number);
    // Where nothing reads it: beside the page, inside it, in an array, next to a text that looks like one.
    const std::string unread = R"({"unread":)" + number + R"(,"list":[1,)" + number + R"(,"\")" + number +
                               R"("],"errors":[{"code":)" + number + R"(,"message":"big"}],)";
    const Decoded d = home.decode(unread + home.before.substr(1) + page + home.after);
    ASSERT_TRUE(d.ok) << d.failure;
    EXPECT_EQ(entriesOf(*d.timeline).size(), 7u);
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_FALSE(d.errors[0].code);
    EXPECT_EQ(d.errors[0].message, "big");
    const auto shown = standardSerializers().decodePage<TimelineResponse>(unread + home.before.substr(1) + page + home.after);
    ASSERT_TRUE(shown) << shown.error().text();
    EXPECT_EQ(entriesOf(*shown->data->home->homeTimelineUrt).size(), 7u);

    // Where a member reads it: as a text there would.
    const auto with = [&](const std::string& count) {
      std::string changed = page;
      const std::string at = R"("favorite_count": 0)";
      changed.replace(changed.find(at), at.size(), R"("favorite_count": )" + count);
      return home.decode(home.before + changed + home.after);
    };
    const Decoded read = with(number);
    const Decoded text = with(R"("x")");
    EXPECT_EQ(read.ok, text.ok);
    EXPECT_EQ(read.failure.empty(), text.failure.empty());
    EXPECT_EQ(read.failure.find("Invalid JSON"), std::string::npos) << read.failure;
    ASSERT_EQ(read.timeline.has_value(), text.timeline.has_value());
    if (read.timeline) {
      EXPECT_EQ(entriesOf(*read.timeline).size(), entriesOf(*text.timeline).size());
    }
  }
  // Within range, the numbers read as they always did.
  const Decoded edge = home.decode(R"({"errors":[{"code":-9223372036854775808},{"code":9223372036854775807}],)" +
                                   home.before.substr(1) + page + home.after);
  ASSERT_TRUE(edge.ok) << edge.failure;
  ASSERT_EQ(edge.errors.size(), 2u);
  EXPECT_EQ(edge.errors[0].code, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(edge.errors[1].code, std::numeric_limits<std::int64_t>::max());
}

TEST(ReplyRoots, MissingNullAndEmptyDataAllGiveTheChainBuiltEmpty) {
  for (const auto& root : roots()) {
    SCOPED_TRACE(root.name);
    if (std::string(root.emptyEncoding).empty()) continue;
    const Decoded fromEmpty = root.decode("{}");
    ASSERT_TRUE(fromEmpty.ok) << fromEmpty.failure;
    EXPECT_EQ(fromEmpty.encoded, root.emptyEncoding);
    for (const char* other : {R"({"data":null})", R"({"data":{}})", R"({"__typename":"X","data":{"extra":1}})"}) {
      const Decoded d = root.decode(other);
      ASSERT_TRUE(d.ok) << d.failure;
      EXPECT_EQ(d.encoded, fromEmpty.encoded) << other;
      EXPECT_EQ(d.hash, fromEmpty.hash) << other;
    }
  }
  // Keys are exact: a level under its member name is ignored and built empty.
  const Decoded wrongKey = roots()[0].decode(R"({"data":{"home":{"homeTimelineUrt":{"instructions":[{"type":"Nope"}]}}}})");
  ASSERT_TRUE(wrongKey.ok);
  EXPECT_TRUE(wrongKey.timeline->instructions.empty());
}

TEST(ReplyRoots, DecodingFailsOnlyInsideAPresentTimeline) {
  const Decoded bad = roots()[3].decode(R"({"data":{"threaded_conversation_with_injections_v2":{"instructions":5}}})");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.failure.rfind("Deserializing to 'TweetDetailResponse' failed due to: Deserializing to "
                              "'TweetDetailResponseData' failed due to: Deserializing to 'Timeline' failed due to: "
                              "Deserializing to 'list<InstructionUnion>' failed due to: ",
                              0),
            0u)
      << bad.failure;
  // An instruction of a kind this client does not know is left out; the page stands.
  const Decoded unknown =
      roots()[3].decode(R"({"data":{"threaded_conversation_with_injections_v2":{"instructions":[{"type":"Foo"}]}}})");
  ASSERT_TRUE(unknown.ok) << unknown.failure;
  EXPECT_TRUE(unknown.timeline->instructions.empty());
  // A user-tweets result of the newer shape ("timeline" for "timeline_v2") reads its page through the
  // member's alternative key.
  const Decoded drifted = roots()[6].decode(R"({"data":{"user":{"result":{"__typename":"User","timeline":{"timeline":)"
                                            R"({"instructions":[{"type":"TimelineClearCache"}]}}}}}})");
  ASSERT_TRUE(drifted.ok) << drifted.failure;
  EXPECT_EQ(drifted.timeline->instructions.size(), 1u);
}

}  // namespace
}  // namespace tarvix::test
