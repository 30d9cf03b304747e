// Timeline and tweet models: the page's instruction, entry and item variants, and the defaults, key
// orders and empty members that the stored tweet form depends on.

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// The indices are positions in timeline_page.json, so inserting or reordering an instruction,
// entry or module item there means renumbering the checks here. Each union is tested either with
// is<T>() for the kind alone or with as<T>() when a member of that variant is read too.
TEST(TimelineModels, APageKeepsEveryInstructionEntryAndItemKindInOrder) {
  const Timeline page = decodeOk<Timeline>(readFile(fixtureDir() / "timeline_page.json"));
  // ASSERT stops the test on a wrong count, so the indexing below never runs past the end of the
  // vector.
  ASSERT_EQ(page.instructions.size(), 7u);
  EXPECT_TRUE(page.instructions[0].is<TimelineClearCache>());
  EXPECT_TRUE(page.instructions[2].is<TimelinePinEntry>());
  EXPECT_TRUE(page.instructions[3].is<TimelineReplaceEntry>());
  EXPECT_EQ(page.instructions[3].as<TimelineReplaceEntry>()->entryIdToReplace, "cursor-top-0");
  const auto* alert = page.instructions[4].as<TimelineShowAlert>();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alertType, TimelineShowAlertAlertTypeEnum::newTweets);
  EXPECT_EQ(alert->usersResults.at(0).result->restId, "13");
  EXPECT_TRUE(page.instructions[5].is<TimelineAddToModule>());
  EXPECT_EQ(page.instructions[6].as<TimelineTerminateTimeline>()->direction, TimelineTerminateTimelineDirectionEnum::bottom);

  // This binds a reference into page, so entries and the pointers taken from it stay valid only
  // while page lives.
  const auto& entries = page.instructions[1].as<TimelineAddEntries>()->entries;
  ASSERT_EQ(entries.size(), 6u);
  const auto* item = entries[0].content.as<TimelineTimelineItem>();
  ASSERT_NE(item, nullptr);
  const auto* tweetItem = item->itemContent.as<TimelineTweet>();
  ASSERT_NE(tweetItem, nullptr);
  EXPECT_EQ(tweetItem->socialContext->text, "Pinned");
  EXPECT_EQ(tweetItem->tweetResults->result->as<Tweet>()->legacy->fullText, "hello");

  const auto* module = entries[1].content.as<TimelineTimelineModule>();
  ASSERT_NE(module, nullptr);
  // The items sit behind a dereference because a module holds its list indirectly, unlike the
  // plain vectors of instructions and entries.
  ASSERT_EQ(module->items->size(), 5u);
  EXPECT_EQ((*module->items)[0].item->itemContent.as<TimelineUser>()->userResults->result->restId, "11");
  const auto* list = (*module->items)[1].item->itemContent.as<TimelineTwitterList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->list->defaultBannerMedia->mediaInfo->originalImgUrl, "https://pbs.twimg.com/media/banner.png");
  EXPECT_TRUE((*module->items)[2].item->itemContent.is<TimelinePrompt>());
  EXPECT_TRUE((*module->items)[3].item->itemContent.is<TimelineMessagePrompt>());
  EXPECT_TRUE((*module->items)[4].item->itemContent.is<TimelineTweetComposer>());

  // A cursor is reached by three routes: directly as the entry's content at 2 and 3, as the item
  // content of a timeline item at 4, and as the mentions variant at 5, which holds its cursor one
  // level deeper under operation.
  EXPECT_EQ(entries[2].content.as<TimelineTimelineCursor>()->cursorType, "Top");
  EXPECT_EQ(entries[3].content.as<TimelineTimelineCursor>()->value, "DAABCgABbottom");
  EXPECT_EQ(entries[4].content.as<TimelineTimelineItem>()->itemContent.as<TimelineTimelineCursor>()->itemType,
            ContentEntryType::timelineTimelineCursor);
  EXPECT_EQ(entries[5].content.as<MentionsTimelineTimelineCursor>()->operation->cursor->value, "m");
}

// Reading picks a variant by a discriminator key in the object. Writing emits just the members the
// chosen model declares, so a variant that does not declare that key loses what the next read
// needs.
TEST(TimelineModels, VariantsWithoutTheirDiscriminatorMemberDoNotSurviveARoundTrip) {
  // A cursor content writes its keys in byte order and is read back as the same variant.
  const auto cursor = decodeOk<TimelineAddEntry>(
      R"({"entryId":"c","sortIndex":"1","content":{"value":"v","entryType":"TimelineTimelineCursor","cursorType":"Top","__typename":"TimelineTimelineCursor"}})");
  // The input lists value, entryType, cursorType, __typename. The output starts with __typename
  // because an underscore sorts before lowercase letters in byte order, and the outer object is
  // sorted the same way.
  const std::string written = encode(cursor);
  EXPECT_EQ(written,
            R"({"content":{"__typename":"TimelineTimelineCursor","cursorType":"Top","entryType":"TimelineTimelineCursor","value":"v"},"entryId":"c","sortIndex":"1"})");
  EXPECT_EQ(decodeOk<TimelineAddEntry>(written), cursor);

  // A prompt item and a mentions-style cursor declare no member for their union's discriminator.
  const auto prompt = decodeOk<ModuleEntry>(R"({"itemContent":{"itemType":"TimelinePrompt","__typename":"TimelinePrompt"}})");
  // itemType chose TimelinePrompt on reading but is gone from the output, where __typename alone
  // remains.
  EXPECT_EQ(encode(prompt), R"({"itemContent":{"__typename":"TimelinePrompt"}})");
  // With no discriminator key left, the message gives the name of the object's one remaining key,
  // here __typename, where the discriminator's value would stand.
  EXPECT_NE(decodeFailure<ModuleEntry>(encode(prompt)).find("discriminator value: __typename"), std::string::npos);
  const auto mentions = decodeOk<TimelineAddEntry>(
      R"({"entryId":"m","sortIndex":"1","content":{"entryType":"MentionsTimelineTimelineCursor"}})");
  // The input had no operation, yet an empty one is written: the absent member was built as an
  // empty object.
  EXPECT_EQ(encode(mentions), R"({"content":{"operation":{}},"entryId":"m","sortIndex":"1"})");
  EXPECT_NE(decodeFailure<TimelineAddEntry>(encode(mentions)).find("discriminator value: operation"), std::string::npos);
}

// Each text is decoded as a TimelineAddEntry, so a fault deep inside travels up through the
// enclosing builders, and the check is made on the innermost part of the message.
TEST(TimelineModels, RequiredMembersFailWithTheModelAndMemberNames) {
  // innermost is the expected end of the failure text, not the whole of it. Both pointers refer to
  // string literals, so the table owns nothing.
  struct Case {
    const char* json;
    const char* innermost;
  };
  // The first three cases lack a required member. In the third, the absent userResults is built
  // empty, then its result, and the failure surfaces at the user's typename, two levels below the
  // key that was missing. The last two hold a string that the member's enum does not take, and the
  // message is then just that value.
  const std::vector<Case> cases = {
      {R"({"entryId":"e","sortIndex":"1"})",
       "Tried to build class \"TimelineAddEntry\" but nested builder for field \"content\" threw: Tried to construct class "
       "\"ContentUnion\" with null for non-nullable field \"oneOf\"."},
      {R"({"entryId":"e","sortIndex":"1","content":{"entryType":"TimelineTimelineModule","__typename":"TimelineTimelineModule","displayType":"x"}})",
       "with null for non-nullable field \"clientEventInfo\"."},
      {R"({"entryId":"e","sortIndex":"1","content":{"entryType":"TimelineTimelineItem","__typename":"TimelineTimelineItem","itemContent":{"itemType":"TimelineUser","__typename":"TimelineUser","userDisplayType":"User"}}})",
       "Tried to build class \"TimelineUser\" but nested builder for field \"userResults\" threw: Tried to build class "
       "\"UserResults\" but nested builder for field \"result\" threw: Tried to construct class \"User\" with null for "
       "non-nullable field \"typename\"."},
      {R"({"entryId":"e","sortIndex":"1","content":{"entryType":"TimelineTimelineCursor","__typename":"TimelineTimelineCursor","value":"v","cursorType":"Top","itemType":"TimelineTweet"}})",
       "Invalid argument(s): TimelineTweet"},
      {R"({"entryId":"e","sortIndex":"1","content":{"entryType":"TimelineTimelineItem","__typename":"Community","itemContent":{}}})",
       "Invalid argument(s): Community"},
  };
  for (const auto& c : cases) {
    // The cases share the same check lines, so the trace is what tells which JSON failed.
    SCOPED_TRACE(c.json);
    const std::string failure = decodeFailure<TimelineAddEntry>(c.json);
    // Enclosing builders put their own text in front of the innermost one, hence ends_with. The
    // full text is streamed because the check itself yields only a bool.
    EXPECT_TRUE(failure.ends_with(c.innermost)) << failure;
  }
}

TEST(TweetModels, DefaultsAndEmptyMembersAreWrittenSoTheStoredTextReadsBack) {
  const Tweet tweet = decodeOk<Tweet>(
      R"({"rest_id":"1","core":{"user_results":{"result":{"__typename":"User","id":"u","rest_id":"2"}}},)"
      R"("legacy":{"conversation_id_str":"1","created_at":"c","favorite_count":0,"favorited":false,"full_text":"t",)"
      R"("id_str":"1","is_quote_status":false,"lang":"en","quote_count":0,"reply_count":0,"retweet_count":0,)"
      R"("retweeted":false,"user_id_str":"2"}})");
  const std::string text = encode(tweet);
  // The input has three top-level keys: rest_id, core and legacy. The other four come from
  // defaults. Members with no default, such as card or source, stay out when absent.
  EXPECT_EQ(keysOf(text), (std::vector<std::string>{"core", "edit_control", "has_birdwatch_notes", "is_translatable",
                                                    "legacy", "rest_id", "views"}));
  EXPECT_NE(text.find(R"("edit_control":{},"has_birdwatch_notes":false,"is_translatable":false)"), std::string::npos);
  EXPECT_NE(text.find(R"("views":{})"), std::string::npos);
  // The input's legacy has 13 keys and the output 17. Added are display_text_range as an empty
  // list, entities as an object of four empty lists, and the two sensitivity flags as false.
  EXPECT_NE(text.find(R"("legacy":{"conversation_id_str":"1","created_at":"c","display_text_range":[],)"
                      R"("entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},"favorite_count":0,)"
                      R"("favorited":false,"full_text":"t","id_str":"1","is_quote_status":false,"lang":"en",)"
                      R"("possibly_sensitive":false,"possibly_sensitive_editable":false,"quote_count":0,"reply_count":0,)"
                      R"("retweet_count":0,"retweeted":false,"user_id_str":"2"})"),
            std::string::npos)
      << text;
  // Equality holds because the defaults were already filled in by the first decode, so reading
  // them back as explicit values changes nothing.
  EXPECT_EQ(decodeOk<Tweet>(text), tweet);

  // Without core or legacy a tweet fails; without is_translatable, views or edit_control it does not.
  EXPECT_TRUE(decodeFailure<Tweet>(R"({"rest_id":"1"})").ends_with(
      "Tried to build class \"Tweet\" but nested builder for field \"core\" threw: Tried to build class \"UserResultCore\" "
      "but nested builder for field \"userResults\" threw: Tried to build class \"UserResults\" but nested builder for "
      "field \"result\" threw: Tried to construct class \"User\" with null for non-nullable field \"typename\"."));
}

TEST(TweetModels, TheTweetUnionDecidesByTypeName) {
  const auto tombstone = decodeOk<ItemResult>(R"({"result":{"__typename":"TweetTombstone","tombstone":{"text":"gone"}}})");
  ASSERT_TRUE(tombstone.result->is<TweetTombstone>());
  // The tombstone's own content is dropped, but __typename is kept, so this variant still carries
  // the value that selects it, unlike the prompt item above.
  EXPECT_EQ(encode(tombstone), R"({"result":{"__typename":"TweetTombstone"}})");
  // An absent result is valid and is not written as an empty object, unlike a tweet's views or
  // edit_control.
  EXPECT_EQ(encode(decodeOk<ItemResult>("{}")), "{}");
  EXPECT_TRUE(decodeFailure<TweetUnion>(R"({"__typename":"User"})")
                  .ends_with("Couldn't deserialize oneOf for the discriminator value: User"));
  // The type name is accepted here, and the failure comes from the missing tweet. The message
  // continues past this fragment, so it is searched for instead of matched at the end.
  EXPECT_TRUE(decodeFailure<TweetUnion>(R"({"__typename":"TweetWithVisibilityResults"})")
                  .find("nested builder for field \"tweet\"") != std::string::npos);
  // Inside an item result such a tweet is left out: the result is absent, the holder still reads.
  for (const char* unreadable : {R"({"result":{"__typename":"User"}})", R"({"result":{"__typename":"TweetUnavailable"}})",
                                 R"({"result":{"__typename":"TweetWithVisibilityResults"}})"}) {
    // The leniency belongs to the holder: two of these same objects fail above when decoded
    // directly as a TweetUnion. Code that reads an item result must therefore test result before
    // using it.
    EXPECT_FALSE(decodeOk<ItemResult>(unreadable).result) << unreadable;
  }
}

TEST(TweetModels, MediaAndEntitiesWriteTheirRequiredMembers) {
  const Media media = decodeOk<Media>(
      R"({"url":"u","type":"animated_gif","media_url_https":"m","id_str":"1","expanded_url":"e","display_url":"d"})");
  // Six keys go in and nine come out: indices, original_info and sizes are filled in empty.
  EXPECT_EQ(encode(media),
            R"({"display_url":"d","expanded_url":"e","id_str":"1","indices":[],"media_url_https":"m","original_info":{},"sizes":{},"type":"animated_gif","url":"u"})");
  // Five of the required members are missing, but the report names just displayUrl, by its member
  // name and not its JSON key.
  EXPECT_TRUE(decodeFailure<Media>(R"({"url":"u"})").ends_with("non-nullable field \"displayUrl\"."));
  // The stored form holds the medium's own keys: its alternative text is not among them.
  EXPECT_EQ(encode(decodeOk<Media>(
                R"({"url":"u","type":"photo","media_url_https":"m","id_str":"1","expanded_url":"e","display_url":"d",)"
                R"("ext_alt_text":"A lighthouse at dusk"})")),
            R"({"display_url":"d","expanded_url":"e","id_str":"1","indices":[],"media_url_https":"m","original_info":{},"sizes":{},"type":"photo","url":"u"})");
  // The four lists default to empty and are written, while media stays absent unless given. The
  // next check shows that a given empty media list is written as [], so absent and empty remain
  // distinct.
  EXPECT_EQ(encode(decodeOk<Entities>("{}")), R"({"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]})");
  EXPECT_EQ(encode(decodeOk<Entities>(R"({"media":[]})")), R"({"hashtags":[],"media":[],"symbols":[],"urls":[],"user_mentions":[]})");
  // A fractional index is refused, not rounded. The wording of the failure is left open.
  EXPECT_FALSE(decodeFailure<Hashtag>(R"({"indices":[1.5]})").empty());
  EXPECT_TRUE(decodeFailure<TweetCardLegacyBindingValuesInner>(R"({"key":"k"})")
                  .ends_with("Tried to build class \"TweetCardLegacyBindingValuesInner\" but nested builder for field "
                             "\"value\" threw: Tried to construct class \"TweetCardLegacyBindingValuesInnerValue\" with "
                             "null for non-nullable field \"type\"."));
  EXPECT_TRUE(decodeFailure<Retweet>("{}").ends_with(
      "Tried to build class \"Retweet\" but nested builder for field \"legacy\" threw: Tried to construct class "
      "\"RetweetLegacy\" with null for non-nullable field \"fullText\"."));
}


// A page decoded for its records keeps no copy of the ids and addresses no record reads (a tweet's
// conversation id, a medium's id and expanded address, an entry's sort index, and of each medium what
// its place in the tweet does not need), but a tweet or entry lacking one, or holding one of another
// kind, fails as in a whole decode, with the same text.
TEST(TweetModels, MembersAPageChecksButDoesNotKeepFailAsInAWholeDecode) {
  const std::string tweet = readFile(fixtureDir() / "tweet_result.json");
  // The same text is decoded both ways, and whole serves as the reference for what page may leave
  // out.
  const auto page = standardSerializers().decodePage<Tweet>(tweet);
  ASSERT_TRUE(page.ok()) << page.error().text();
  const auto whole = decodeOk<Tweet>(tweet);
  // These two checks prove that the fixture has the values, so the empty strings below can only
  // come from the page decode.
  EXPECT_EQ(whole.legacy->conversationIdStr, "1700000000000000001");
  EXPECT_EQ(whole.legacy->extendedEntities->media[0].idStr, "56");
  // A member that is not kept reads as an empty string, not as an error. A tweet decoded this way
  // is no substitute for a whole one when encoding or comparing.
  EXPECT_TRUE(page->legacy->conversationIdStr.empty());
  EXPECT_TRUE(page->legacy->extendedEntities->media[0].idStr.empty());
  EXPECT_TRUE(page->legacy->entities->media->at(0).expandedUrl.empty());
  // What the records read is kept: of a medium marked in the text its link and shape, of an attached
  // one its kind, picture, large size and video.
  EXPECT_EQ(page->legacy->idStr, whole.legacy->idStr);
  // Both are of type Media, but what is kept depends on the list: marked keeps url and displayUrl
  // and loses mediaUrlHttps, and attached does the reverse.
  const Media& marked = page->legacy->entities->media->at(0);
  const Media& attached = page->legacy->extendedEntities->media[0];
  EXPECT_EQ(marked.url, "https://t.co/abc");
  EXPECT_EQ(marked.displayUrl, "pic.x.com/abc");
  EXPECT_EQ(marked.sizes->large->h, 800);
  EXPECT_EQ(marked.sizes->large->w, 600);
  EXPECT_TRUE(marked.mediaUrlHttps.empty());
  EXPECT_EQ(attached.type, "video");
  EXPECT_EQ(attached.mediaUrlHttps, whole.legacy->extendedEntities->media[0].mediaUrlHttps);
  ASSERT_TRUE(attached.videoInfo);
  EXPECT_EQ(*attached.videoInfo->durationMillis, 12345);
  EXPECT_TRUE(attached.url.empty());
  EXPECT_TRUE(attached.displayUrl.empty());
  EXPECT_FALSE(attached.sizes->medium);

  // This replaces the first match in a fresh copy, so the cases do not affect each other. The
  // pattern must match the fixture's spacing exactly. If it is not found, the check reports it and
  // replace throws std::out_of_range, so a stale pattern cannot pass unnoticed.
  auto with = [&](std::string_view from, std::string_view to) {
    std::string copy = tweet;
    const auto at = copy.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return copy.replace(at, from.size(), to);
  };
  // The cases cover a wrong kind, a missing key and a null. Patterns that remove a key take its
  // trailing comma along, so the text stays valid JSON and the failure comes from the model, not
  // the parser.
  const struct {
    const char* what;
    std::string text;
  } broken[] = {
      {"a conversation id of another kind", with(R"("conversation_id_str": "1700000000000000001")", R"("conversation_id_str": 17)")},
      {"no conversation id", with(R"("conversation_id_str": "1700000000000000001",)", "")},
      {"a null medium id", with(R"("id_str": "55")", R"("id_str": null)")},
      {"a medium's address of another kind", with(R"("expanded_url": "https://x.com/ada/status/1/video/1")", R"("expanded_url": [])")},
      {"a marked medium's picture of another kind",
       with(R"("media_url_https": "https://pbs.twimg.com/media/abc.jpg")", R"("media_url_https": 5)")},
      {"an attached medium without its link", with(R"("url": "https://t.co/vid",)", "")},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.what);
    const auto failed = standardSerializers().decodePage<Tweet>(c.text);
    ASSERT_FALSE(failed.ok());
    // The expected text is taken from the whole decode instead of being spelled out, so the two
    // ways of decoding must agree even if the wording changes.
    EXPECT_EQ(failed.error().text(), decodeFailure<Tweet>(c.text));
  }

  // The last brace closes the content object alone, so each text built from it adds one more for
  // the entry.
  const std::string content = R"("content":{"entryType":"TimelineTimelineCursor",)"
                              R"("__typename":"TimelineTimelineCursor","value":"v","cursorType":"Top"})";
  // This sound entry is the control: its sortIndex is the string "1800", which shows that the
  // failures below come from sortIndex and not from the shared content.
  ASSERT_TRUE(standardSerializers().decodePage<TimelineAddEntry>(R"({"entryId":"e","sortIndex":"1800",)" + content + "}").ok());
  // The first text has no sortIndex and the second has the number 1800 instead of a string. Both
  // must fail although a page does not keep the value.
  for (const std::string& bad : {R"({"entryId":"e",)" + content + "}", R"({"entryId":"e","sortIndex":1800,)" + content + "}"}) {
    const auto failed = standardSerializers().decodePage<TimelineAddEntry>(bad);
    ASSERT_FALSE(failed.ok()) << bad;
    EXPECT_EQ(failed.error().text(), decodeFailure<TimelineAddEntry>(bad));
  }
}

}  // namespace
}  // namespace tarvix::test
