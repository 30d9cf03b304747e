// The v2 mentions reply (maps in reply order) and the guide reply with its trends.

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// Makes one tweet as JSON text, with id used for both the tweet and its conversation. The
// arguments are pasted in without escaping, so they must hold no quotes or backslashes. The long
// list of members matters: a tweet with nothing but its id_str is refused further down.
std::string legacyTweet(const std::string& id, const std::string& user) {
  return R"({"id_str":")" + id + R"(","user_id_str":")" + user + R"(","full_text":"@me hi","created_at":"Wed Oct 10 20:19:24 +0000 2018",)"
         R"("conversation_id_str":")" + id + R"(","display_text_range":[0,6],"entities":{},"favorite_count":0,"favorited":false,)"
         R"("is_quote_status":false,"lang":"en","quote_count":0,"reply_count":0,"retweet_count":0,"retweeted":false})";
}

TEST(MentionsReply, TweetsAndUsersKeepTheOrderOfTheReply) {
  // The keys 30, 10, 20 are in neither rising nor falling order, so a map that sorted them would
  // be caught. Users "b" and "a" share the id_str "1", which shows that the map key, not the id
  // inside, tells entries apart. The six instructions mix objects, an array, a string, a number, a
  // boolean and a null.
  const std::string reply = R"({"globalObjects":{"tweets":{"30":)" + legacyTweet("30", "2") + R"(,"10":)" + legacyTweet("10", "9") +
                            R"(,"20":)" + legacyTweet("20", "1") + R"(},"users":{"b":{"id_str":"1","name":"First"},)"
                            R"("a":{"id_str":"1","name":"Second"},"c":{"id_str":"2","followers_count":null}}},)"
                            R"("timeline":{"id":"Mentions-1","instructions":[{"clearCache":{}},[1],"x",2,true,null]}})";
  const auto decoded = decodeOk<GetMentionsResponse>(reply);
  const auto& tweets = *decoded.globalObjects->tweets;
  std::vector<std::string> order;
  // Joining the map key with the tweet's own id checks the order and the pairing at once: "30/10"
  // would mean that a tweet had slipped under the wrong key.
  for (const auto& [id, tweet] : tweets) order.push_back(id + "/" + tweet.idStr);
  EXPECT_EQ(order, (std::vector<std::string>{"30/30", "10/10", "20/20"}));
  const auto& users = *decoded.globalObjects->users;
  // A sorted map would have "a" in front here.
  EXPECT_EQ(users.entries()[0].first, "b");
  // The reply has null for this count, and it reads as 0 instead of failing or staying unset.
  EXPECT_EQ(users.find("c")->followersCount, 0);
  // Instructions are not checked for their kind at this level, so all six survive. The closing
  // null keeps its place as an element that tests false; dropping it would give a size of 5.
  EXPECT_EQ(decoded.timeline->instructions.size(), 6u);
  EXPECT_FALSE(decoded.timeline->instructions.back());

  const std::string written = encode(decoded);
  EXPECT_EQ(keysOf(written), (std::vector<std::string>{"globalObjects", "timeline"}));
  // The colon in the search text makes it match the map key. The same number also stands as a
  // value in id_str, but a comma follows it there.
  EXPECT_LT(written.find("\"30\":"), written.find("\"10\":"));
  EXPECT_LT(written.find("\"10\":"), written.find("\"20\":"));
  EXPECT_EQ(decodeOk<GetMentionsResponse>(written), decoded);
}

TEST(MentionsReply, OnlyTheTimelineIdIsRequired) {
  // globalObjects is missing from the JSON and is still there to dereference, because it is built
  // from nothing. Its two maps stay unset, while the missing instructions become an empty list.
  const auto minimal = decodeOk<GetMentionsResponse>(R"({"timeline":{"id":"t"}})");
  EXPECT_FALSE(minimal.globalObjects->tweets);
  EXPECT_FALSE(minimal.globalObjects->users);
  EXPECT_TRUE(minimal.timeline->instructions.empty());
  // A map that was sent empty is set but has no entries, which differs from the unset map of the
  // minimal reply. Code that reads the maps has to handle both states.
  EXPECT_TRUE(decodeOk<GetMentionsResponse>(R"({"globalObjects":{"tweets":{}},"timeline":{"id":"t"}})")
                  .globalObjects->tweets->empty());

  // The text for a timeline that had to be built from nothing: the outer class reports that its
  // nested builder threw, and the missing id is the innermost cause.
  const std::string noTimeline =
      "Deserializing to 'GetMentionsResponse' failed due to: Tried to build class \"GetMentionsResponse\" but nested "
      "builder for field \"timeline\" threw: Tried to construct class \"GetMentionsTimeline\" with null for non-nullable "
      "field \"id\".";
  EXPECT_EQ(decodeFailure<GetMentionsResponse>("{}"), noTimeline);
  // An explicit null is treated like a missing key, down to the same message.
  EXPECT_EQ(decodeFailure<GetMentionsResponse>(R"({"timeline":null})"), noTimeline);
  // Here the timeline is present, so it is decoded as a value of its own. The message therefore
  // has a second "Deserializing to" level in place of the nested builder wording.
  EXPECT_EQ(decodeFailure<GetMentionsResponse>(R"({"timeline":{}})"),
            "Deserializing to 'GetMentionsResponse' failed due to: Deserializing to 'GetMentionsTimeline' failed due to: "
            "Tried to construct class \"GetMentionsTimeline\" with null for non-nullable field \"id\".");
  // These cases check that a wrong type or an incomplete value deep inside is not skipped but
  // fails the whole reply. The wording is left open; a non-empty failure text is enough.
  for (const char* bad : {R"({"timeline":{"id":1}})", R"({"timeline":{"id":"t","instructions":"x"}})",
                          R"({"globalObjects":{"tweets":"x"},"timeline":{"id":"t"}})",
                          R"({"globalObjects":{"tweets":{"1":{"id_str":"1"}}},"timeline":{"id":"t"}})",
                          R"({"globalObjects":{"users":{"1":{"followers_count":"5"}}},"timeline":{"id":"t"}})",
                          // A map keeps its null values, and a null is no tweet.
                          R"({"globalObjects":{"tweets":{"1":null}},"timeline":{"id":"t"}})"})
    EXPECT_NE(decodeFailure<GetMentionsResponse>(bad), "") << bad;
}

TEST(MentionsReply, InstructionModelsDecodeOnTheirOwn) {
  // An absent addEntries is built from nothing and its entries stay unset, so readers must test
  // entries before looping over them.
  EXPECT_FALSE(decodeOk<GetMentionsTimelineInstructionAddEntries>("{}").addEntries->entries);
  const auto mark = decodeOk<GetMentionsTimelineInstructionMarkEntriesUnreadGreaterThanSortIndex>("{}");
  // The member of this instruction is optional and is left out when unset, so an empty object
  // comes back as an empty object.
  EXPECT_EQ(encode(mark), "{}");
  EXPECT_EQ(decodeOk<GetMentionsTimelineInstructionMarkEntriesUnreadGreaterThanSortIndex>(encode(mark)), mark);
  // Unlike the two models above, these two cannot be decoded from an empty object.
  EXPECT_NE(decodeFailure<GetMentionsTimelineInstructionClearCache>("{}"), "");
  EXPECT_NE(decodeFailure<GetMentionsTimelineInstructionClearEntriesUnreadState>("{}"), "");
  // The value of clearCache is kept as raw JSON, so its text comes back just as it was sent.
  EXPECT_EQ(decodeOk<GetMentionsTimelineInstructionClearCache>(R"({"clearCache":{}})").clearCache.text(), "{}");
  // An entry that is no timeline entry fails the instruction, however many good ones stand beside it.
  const std::string good = R"({"entryId":"e","sortIndex":"1","content":{"entryType":"TimelineTimelineCursor",)"
                           R"("__typename":"TimelineTimelineCursor","value":"c","cursorType":"Top"}})";
  // The control case: the good entry alone decodes to a list of one, so the failures in the loop
  // below must come from the entry placed beside it.
  EXPECT_EQ(decodeOk<GetMentionsTimelineInstructionAddEntries>(R"({"addEntries":{"entries":[)" + good + "]}}")
                .addEntries->entries->size(),
            1u);
  for (const std::string bad : {R"({"entryId":5})", R"({})", R"("text")"}) {
    EXPECT_NE(decodeFailure<GetMentionsTimelineInstructionAddEntries>(R"({"addEntries":{"entries":[)" + good + "," + bad +
                                                                     "]}}"),
              "")
        << bad;
  }
}

// What the trends loader collects: the trends of the entries "trends", in reply order.
std::vector<std::string> trendNames(const GuideResponse& reply) {
  std::vector<std::string> names;
  // The timeline is dereferenced without a test because decoding fills it in even for "{}". Its
  // instructions have no such default and may be unset.
  if (!reply.timeline->instructions) return names;
  for (const auto& instruction : *reply.timeline->instructions) {
    if (!instruction.addEntries || !instruction.addEntries->entries) continue;
    for (const auto& entry : *instruction.addEntries->entries) {
      // The id must match exactly, including case, so "Trends" is passed over. Content and module
      // are tested as well, since an entry may carry the right id and nothing else.
      if (entry.entryId != "trends" || !entry.content || !entry.content->timelineModule) continue;
      // The chain down to the name needs no tests: a module item without a complete trend fails
      // while the reply is decoded, so it cannot get this far. Repeated names are kept.
      for (const auto& item : entry.content->timelineModule->items) names.push_back(item.item->content->trend->name);
    }
  }
  return names;
}

// Makes one module item. The text in extra lands inside the trend object, right behind its url, so
// it has to start with a comma, as in ,"trendMetadata":{...}. The four closing braces end the
// trend, the content, the item and the module item.
std::string trendItem(const std::string& name, const std::string& extra = "") {
  return R"({"entryId":"trend-)" + name + R"(","item":{"content":{"trend":{"name":")" + name +
         R"(","url":{"url":"twitter://search/?query=)" + name + R"(","urlType":"DeepLink"})" + extra + "}}}}";
}

// Wraps module items in a timeline entry. The caller joins several items with commas, since items
// is pasted straight into the array.
std::string entry(const std::string& id, const std::string& items) {
  return R"({"entryId":")" + id + R"(","sortIndex":"1","content":{"timelineModule":{"items":[)" + items + "]}}}";
}

TEST(GuideReply, TrendsComeFromTheEntriesNamedTrendsInReplyOrder) {
  // Four instructions: clearCache, two addEntries and terminateTimeline. The second addEntries
  // also holds two entries called "trends" with no content or no module, which must be skipped
  // without ending the walk.
  const std::string reply = R"({"globalObjects":{},"timeline":{"id":"guide","instructions":[{"clearCache":{}},)"
                            R"({"addEntries":{"entries":[)" + entry("trends", trendItem("A") + "," + trendItem("B")) + "," +
                            entry("Trends", trendItem("X")) + "," + entry("other", trendItem("Y")) + R"(]}},)"
                            R"({"addEntries":{"entries":[)" + entry("trends", trendItem("A", R"(,"trendMetadata":{"metaDescription":"12K posts"})")) +
                            R"(,{"entryId":"trends"},{"entryId":"trends","content":{}}]}},{"terminateTimeline":{"direction":"Sideways"}}]}})";
  const auto decoded = decodeOk<GuideResponse>(reply);
  // A and B come from the first addEntries and the last A from the second. X is lost to the
  // capital letter in its entry id and Y to the id "other".
  EXPECT_EQ(trendNames(decoded), (std::vector<std::string>{"A", "B", "A"}));
  // Index 2 is the second addEntries, because clearCache still takes up index 0 although no trend
  // is read from it.
  const auto& lastTrend = *(*(*decoded.timeline->instructions)[2].addEntries->entries)[0].content->timelineModule->items[0]
                               .item->content->trend;
  EXPECT_EQ(lastTrend.trendMetadata->metaDescription, "12K posts");
  // The direction is plain text and not a fixed set of values, so an unusual word is kept as sent.
  EXPECT_EQ((*decoded.timeline->instructions)[3].terminateTimeline->direction, "Sideways");
  EXPECT_EQ(decodeOk<GuideResponse>(encode(decoded)), decoded);

  // Four ways to have no trends: no timeline, a null one, one without instructions, and an
  // instruction without addEntries. They are valid replies that give an empty list.
  for (const char* empty : {"{}", R"({"timeline":null})", R"({"timeline":{"id":"g"}})", R"({"timeline":{"instructions":[{}]}})"})
    EXPECT_TRUE(trendNames(decodeOk<GuideResponse>(empty)).empty()) << empty;
  // The default timeline is written out as an empty object, but its unset instructions are left
  // out. A module's missing items, by contrast, are written as an empty list.
  EXPECT_EQ(encode(decodeOk<GuideResponse>("{}")), R"({"timeline":{}})");
  EXPECT_EQ(encode(decodeOk<GuideTimelineModule>("{}")), R"({"items":[]})");
}

TEST(GuideReply, EveryModuleItemMustBeACompleteTrend) {
  // A trend built from nothing lacks its name as well, yet the message blames the url. Nested
  // builders run before the trend's own required fields are checked.
  const std::string trendChain =
      "Tried to build class \"GuideTrendTimelineItemContent\" but nested builder for field \"trend\" threw: Tried to build "
      "class \"GuideTrend\" but nested builder for field \"url\" threw: Tried to construct class \"GuideURL\" with null "
      "for non-nullable field \"url\".";
  const std::string contentChain = "Tried to build class \"GuideTimelineItem\" but nested builder for field \"content\" threw: " + trendChain;
  // The first case sends an empty item, so the item counts as decoded. The next two leave it out,
  // so it is built from nothing and the wording changes. The missing entryId shows up only in the
  // last case, where the item is complete; in "{}" the item's failure comes first.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"item":{}})", "Deserializing to 'GuideTimelineModuleItem' failed due to: Deserializing to 'GuideTimelineItem' "
                         "failed due to: " + contentChain},
      {R"({"entryId":"e"})", "Deserializing to 'GuideTimelineModuleItem' failed due to: Tried to build class "
                             "\"GuideTimelineModuleItem\" but nested builder for field \"item\" threw: " + contentChain},
      {"{}", "Deserializing to 'GuideTimelineModuleItem' failed due to: Tried to build class \"GuideTimelineModuleItem\" "
             "but nested builder for field \"item\" threw: " + contentChain},
      {R"({"item":{"content":{"trend":{"name":"n","url":{"url":"u","urlType":"t"}}}}})",
       "Deserializing to 'GuideTimelineModuleItem' failed due to: Tried to construct class \"GuideTimelineModuleItem\" with "
       "null for non-nullable field \"entryId\"."},
  };
  for (const auto& [json, text] : cases) EXPECT_EQ(decodeFailure<GuideTimelineModuleItem>(json), text) << json;
  // Even outside the entries that are read, an incomplete trend fails the whole reply.
  EXPECT_NE(decodeFailure<GuideResponse>(R"({"timeline":{"instructions":[{"addEntries":{"entries":[)" +
                                         entry("other", R"({"entryId":"x","item":{"content":{"trend":{"name":"n"}}}})") + "]}}]}}"),
            "");
}

TEST(Trends, NameLinkAndMetadata) {
  const auto trend = decodeOk<GuideTrend>(R"({"name":"n","url":{"url":"u","urlType":"t"}})");
  // The card list is unset when missing, but the metadata is built empty. That is why the written
  // trend gains "trendMetadata":{} and no card list.
  EXPECT_FALSE(trend.associatedCardUrls);
  EXPECT_FALSE(trend.trendMetadata->metaDescription);
  EXPECT_EQ(encode(trend), R"({"name":"n","trendMetadata":{},"url":{"url":"u","urlType":"t"}})");
  // An empty card list that was sent stays in the output, so unset and empty remain distinct after
  // writing.
  EXPECT_EQ(encode(decodeOk<GuideTrend>(R"({"associatedCardUrls":[],"name":"n","url":{"url":"u","urlType":"t","urtEndpointOptions":{}}})")),
            R"({"associatedCardUrls":[],"name":"n","trendMetadata":{},"url":{"url":"u","urlType":"t","urtEndpointOptions":{}}})");
  // The request parameters are raw JSON, and even the null inside the array is preserved.
  EXPECT_EQ(decodeOk<GuideURLUrtEndpointOptions>(R"({"requestParams":[{"k":"v"},null]})").requestParams->text(), R"([{"k":"v"},null])");

  // The cases give just the telling part of each message and are looked up with find. Compare the
  // first two: with a complete url the missing name is reported, with nothing at all the url is.
  const std::vector<std::pair<const char*, const char*>> failures = {
      {R"({"url":{"url":"u","urlType":"t"}})", "Tried to construct class \"GuideTrend\" with null for non-nullable field \"name\"."},
      {"{}", "Tried to build class \"GuideTrend\" but nested builder for field \"url\" threw: Tried to construct class "
             "\"GuideURL\" with null for non-nullable field \"url\"."},
      {R"({"name":"n","url":{"url":"u"}})", "Tried to construct class \"GuideURL\" with null for non-nullable field \"urlType\"."},
      {R"({"name":"n","url":{"url":"u","urlType":"t"},"groupedTrends":[{}]})",
       "Tried to build class \"GuideGroupedTrend\" but nested builder for field \"url\" threw:"},
      {R"({"name":"n","url":{"url":"u","urlType":"t"},"trendMetadata":{"url":{}}})", "non-nullable field \"url\"."},
      {R"({"name":5,"url":{"url":"u","urlType":"t"}})", "Deserializing to 'string'"},
  };
  for (const auto& [json, inner] : failures) {
    const std::string failure = decodeFailure<GuideTrend>(json);
    EXPECT_NE(failure.find(inner), std::string::npos) << json << "\n" << failure;
  }
}

TEST(Trends, ExploreSettingsAndLocations) {
  // Places is left out of this reply and becomes an empty list, which is then written out as [].
  const auto settings = decodeOk<GuideExploreSettingsResponse>(
      R"({"is_unified_trends":true,"use_current_location":false,"use_personalized_trends":true})");
  EXPECT_TRUE(settings.places.empty());
  EXPECT_EQ(encode(settings), R"({"is_unified_trends":true,"places":[],"use_current_location":false,"use_personalized_trends":true})");
  // Messages use the model's field name, not the JSON key: is_unified_trends is reported as
  // "isUnifiedTrends". The fields are checked in turn, so supplying the first moves the message on
  // to "useCurrentLocation".
  EXPECT_NE(decodeFailure<GuideExploreSettingsResponse>("{}").find("\"isUnifiedTrends\"."), std::string::npos);
  EXPECT_NE(decodeFailure<GuideExploreSettingsResponse>(R"({"is_unified_trends":true})").find("\"useCurrentLocation\"."),
            std::string::npos);
  // The string "true" is not converted to a boolean.
  EXPECT_NE(decodeFailure<GuideExploreSettingsResponse>(
                R"({"is_unified_trends":"true","use_current_location":false,"use_personalized_trends":true})"),
            "");
  // One place without its id is enough to fail the whole settings reply.
  EXPECT_NE(decodeFailure<GuideExploreSettingsResponse>(
                R"({"is_unified_trends":true,"use_current_location":false,"use_personalized_trends":true,"places":[{"name":"x"}]})")
                .find("\"placeId\"."),
            std::string::npos);
  EXPECT_NE(decodeFailure<GuideExploreLocationsWithAutoCompleteItem>("{}").find("\"locationType\"."), std::string::npos);
}

}  // namespace
}  // namespace tarvix::test
