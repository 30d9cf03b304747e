// Audio spaces, the fleet line of live content and the live-video stream status.

#include <gtest/gtest.h>

#include <cmath>

#include "model_test_support.h"
#include "tarvix/operations/replies.h"

namespace tarvix::test {
namespace {

// The media key the live list plays a space with: an absent level or an empty key is no key.
std::string mediaKeyOf(const AudioSpaceResponse& reply) {
  // The tests run from the outermost level inwards and stop at the first absent one, so no level
  // is dereferenced before it was checked.
  if (!reply.data || !reply.data->audioSpace || !reply.data->audioSpace->metadata) return "";
  return reply.data->audioSpace->metadata->mediaKey.value_or("");
}

TEST(AudioSpace, TheMediaKeyIsReachedOnlyThroughEveryLevel) {
  // The fourth case spells the level "audio_space", which is not the key the model reads, so the
  // space counts as absent although a media key is there. In the last case "errors" beside "data"
  // does not hide the key.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"{}", ""},
      {R"({"data":null})", ""},
      {R"({"data":{"audioSpace":{}}})", ""},
      {R"({"data":{"audio_space":{"metadata":{"media_key":"28_1"}}}})", ""},
      {R"({"data":{"audioSpace":{"metadata":{"media_key":""}}}})", ""},
      {R"({"data":{"audioSpace":{"metadata":{"media_key":"28_1","state":"Running","title":"Any ✓ text"}}},
          "errors":[{"message":"partial"}]})", "28_1"},
  };
  for (const auto& [json, key] : cases) EXPECT_EQ(mediaKeyOf(decodeOk<AudioSpaceResponse>(json)), key) << json;
}

TEST(AudioSpace, ParticipantsSharingsAndLooseUsersDecodeAndWriteBackInWireOrder) {
  // The members stand in a different order from the one written back, and some of them are not
  // modelled, so the checks below can tell what is reordered and what is dropped.
  const char* reply = R"({"data":{"audioSpace":{
      "sharings":{"items":[{"user_results":{"result":{"rest_id":"3"}},"sharing_id":"s","created_at_ms":5,
                            "shared_item":{"__typename":"Photo","tweet_results":{"result":{"source":"web","voiceInfo":{}}}}}],
                  "slice_info":[]},
      "participants":{"total":3,"listeners":[],"admins":[{"start":5,"user_results":{"rest_id":"1",
                      "result":{"__typename":"User","legacy":{"name":"A","x":null},"rest_id":"1"}}}]},
      "metadata":{"created_at":1700000000000,"creator_results":{"result":{"id":"u"}},
                  "tweet_results":{"result":{"core":{"user_results":{"rest_id":"9","result":{"id":"w"}}}}}},
      "is_subscribed":false}}})";
  const auto decoded = decodeOk<AudioSpaceResponse>(reply);
  const auto& space = *decoded.data->audioSpace;
  // Fatal, because the next lines dereference the list.
  ASSERT_TRUE(space.participants->admins);
  EXPECT_EQ(space.participants->admins->front().userResults->restId, "1");
  // `legacy` is kept as JSON text, so even its null member "x" survives.
  EXPECT_EQ(space.participants->admins->front().userResults->result->legacy->text(), R"({"name":"A","x":null})");
  // An empty list and an absent one stay apart: "listeners" was sent as [], "speakers" was not
  // sent at all.
  EXPECT_TRUE(space.participants->listeners->empty());
  EXPECT_FALSE(space.participants->speakers);
  EXPECT_EQ(space.sharings->items->front().sharedItem->typename_, "Photo");
  EXPECT_EQ(space.sharings->items->front().sharedItem->tweetResults->result->source_, "web");

  const std::string written = encode(decoded);
  // Keys come out in alphabetical order, although the reply began with "sharings". Absent members
  // such as "speakers" are not written.
  EXPECT_EQ(keysOf(encode(space)), (std::vector<std::string>{"is_subscribed", "metadata", "participants", "sharings"}));
  EXPECT_EQ(keysOf(encode(*space.participants)), (std::vector<std::string>{"admins", "listeners", "total"}));
  // The loose user drops the service's type name; the tweet's author envelope drops its "rest_id".
  EXPECT_EQ(written.find("__typename\":\"User"), std::string::npos);
  EXPECT_EQ(encode(*space.metadata->tweetResults->result->core), R"({"user_results":{"result":{"id":"w"}}})");
  EXPECT_EQ(encode(*space.sharings->items->front().sharedItem->tweetResults->result), R"({"source":"web","voiceInfo":{}})");
  // The round trip is equal even though keys were dropped on writing, because the dropped ones
  // were never part of the decoded value.
  EXPECT_EQ(decodeOk<AudioSpaceResponse>(written), decoded);

  // Equality also tells an empty list from an absent one.
  EXPECT_NE(decodeOk<AudioSpaceResponseDataAudioSpaceSharings>(R"({"items":[]})"),
            decodeOk<AudioSpaceResponseDataAudioSpaceSharings>("{}"));
  // Each reply breaks one member: a null list item, a date text for a millisecond number, a quoted
  // count, a fraction, and an exponent. 1e3 is refused although its value is the whole number
  // 1000, so the spelling of an integer matters too.
  for (const char* bad : {R"({"data":{"audioSpace":{"participants":{"listeners":[null]}}}})",
                          R"({"data":{"audioSpace":{"metadata":{"created_at":"2024-01-01"}}}})",
                          R"({"data":{"audioSpace":{"participants":{"total":"3"}}}})",
                          R"({"data":{"audioSpace":{"participants":{"admins":[{"start":1.5}]}}}})",
                          R"({"data":{"audioSpace":{"sharings":{"items":[{"created_at_ms":1e3}]}}}})"})
    EXPECT_NE(decodeFailure<AudioSpaceResponse>(bad), "") << bad;
}

TEST(FleetLine, ThreadsCarryTheirLiveContent) {
  // Nulls are accepted in "hydrated_threads" and "mentions". The three threads cover full live
  // content, no live content and an empty one.
  const char* reply = R"({"refresh_delay_secs":30,"hydrated_threads":[null,{}],"threads":[
      {"thread_id":"t1","participants":[1,2],"participants_str":["1","2","3","4"],"mentions":[null,5],
       "live_content":{"audiospace":{"broadcast_id":"1Y","title":"Talk","state":"Running","total_participating":12,
                                     "creator_twitter_user_id":44,"start":"2024-05-01T14:00:00+02:00",
                                     "created_at":"Wed Oct 10 20:19:24 +0000 2018","admin_user_ids":[1,null,"x"],
                                     "guests":[{}],"social_proof":[{"user_id":5,"role":"host"}]},
                       "livevideo":{"media_key":"28_2","n_total_watching":7,"state":"RUNNING","twitter_id":"44",
                                    "user_display_name":"Bo","ip_lat":52,"ip_lng":13.4,"created_at":"2024-05-01T14:00:00+02:00"}}},
      {},
      {"live_content":{}}]})";
  const auto line = decodeOk<FleetLineListResponse>(reply);
  ASSERT_EQ(line.threads->size(), 3u);
  const auto& first = line.threads->front();
  EXPECT_EQ(first.participantsStr->size(), 4u);
  // The null mention keeps its place as an empty element, so the 5 stays at index 1.
  EXPECT_FALSE(first.mentions->front());
  const auto& space = *first.liveContent->audiospace;
  // `start` is parsed into an instant, so 14:00 at +02:00 becomes 12:00 UTC. The space's
  // `createdAt` is plain text and stays as sent.
  EXPECT_EQ(space.start->toIso8601(), "2024-05-01T12:00:00.000Z");
  EXPECT_EQ(space.createdAt, "Wed Oct 10 20:19:24 +0000 2018");
  EXPECT_FALSE((*space.adminUserIds)[1]);
  // The null between 1 and "x" is written back in place, and `start` appears in its UTC form with
  // milliseconds.
  EXPECT_EQ(encode(space), R"({"admin_user_ids":[1,null,"x"],"broadcast_id":"1Y","created_at":"Wed Oct 10 20:19:24 +0000 2018",)"
                           R"("creator_twitter_user_id":44,"guests":[{}],"social_proof":[{"role":"host","user_id":5}],)"
                           R"("start":"2024-05-01T12:00:00.000Z","state":"Running","title":"Talk","total_participating":12})");
  const auto& video = *first.liveContent->livevideo;
  // The number remembers whether it was an integer, which is why 52 is written as 52 and not as
  // 52.0.
  EXPECT_TRUE(video.ipLat->isInteger());
  EXPECT_FALSE(video.ipLng->isInteger());
  EXPECT_EQ(encode(video), R"({"created_at":"2024-05-01T12:00:00.000Z","ip_lat":52,"ip_lng":13.4,"media_key":"28_2",)"
                           R"("n_total_watching":7,"state":"RUNNING","twitter_id":"44","user_display_name":"Bo"})");
  EXPECT_FALSE(line.threads->at(1).liveContent);
  EXPECT_FALSE(line.threads->at(2).liveContent->audiospace);
  // Holds although the offset is lost on writing: 14:00+02:00 and 12:00Z decode to equal values.
  EXPECT_EQ(decodeOk<FleetLineListResponse>(encode(line)), line);
  EXPECT_EQ(keysOf(encode(*first.liveContent)), (std::vector<std::string>{"audiospace", "livevideo"}));

  EXPECT_FALSE(decodeOk<FleetLineListResponse>("{}").threads);
  EXPECT_TRUE(decodeOk<FleetLineListResponse>(R"({"threads":[]})").threads->empty());
  // An explicit null is treated as absent and the unknown key is ignored, so nothing is left to
  // write.
  EXPECT_EQ(encode(decodeOk<FleetLineListResponse>(R"({"threads":null,"other":1})")), "{}");
  // This number field also takes certain texts. NaN is unequal to itself, so isnan is needed here
  // instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(decodeOk<FleetLineListLiveVideo>(R"({"ip_lat":"NaN"})").ipLat->asDouble()));
  // JSON has no literal for infinity, so the value goes back out as the quoted text.
  EXPECT_EQ(encode(decodeOk<FleetLineListLiveVideo>(R"({"ip_lat":"-INF"})")), R"({"ip_lat":"-INF"})");

  // Several cases are near twins of accepted input. Null is refused in "participants" and
  // "admin_twitter_user_ids" but allowed in "mentions" and "admin_user_ids"; the text "52" is
  // refused where "NaN" passes; 720.0 is refused for an integer although it is whole.
  for (const char* bad : {R"({"refresh_delay_secs":30.5})", R"({"refresh_delay_secs":"30"})",
                          R"({"threads":[{"participants":[1,null]}]})", R"({"threads":[{"participants_str":[1]}]})",
                          R"({"threads":[null]})", R"({"threads":[{"live_content":{"audiospace":{"start":1714564800000}}}]})",
                          R"({"threads":[{"live_content":{"audiospace":{"admin_twitter_user_ids":[1,null]}}}]})",
                          R"({"threads":[{"live_content":{"audiospace":{"guests":[{"user_id":5}]}}}]})",
                          R"({"threads":[{"live_content":{"livevideo":{"twitter_id":44}}}]})",
                          R"({"threads":[{"live_content":{"livevideo":{"ip_lat":"52"}}}]})",
                          R"({"threads":[{"live_content":{"livevideo":{"width":720.0}}}]})",
                          R"({"threads":[{"live_content":{"livevideo":{"ping":"soon"}}}]})"})
    EXPECT_NE(decodeFailure<FleetLineListResponse>(bad), "") << bad;
}

TEST(FleetLine, ALocalDateTimeIsNotWritten) {
  FleetLineListLiveVideo video;
  // The instant is that of 12:00 UTC, but the flag beside it says the value is not UTC. Encoding
  // refuses such a value and does not convert it.
  video.start = DateTime{DateTime::utc(2024, 5, 1, 12).instant, false};
  try {
    (void)encode(video);
    // Reached only when encode returns normally. An exception of another type is not caught here
    // and fails the test as well.
    FAIL();
  } catch (const CodecError& e) {
    EXPECT_EQ(e.message(), "Must be in utc for serialization.");
  }
}

TEST(LiveVideoStatus, TheReplyIsEitherATextOrTheStatusObject) {
  const auto object = decodeOk<GetLiveVideoStreamStatus200Response>(
      R"({"source":{"noRedirectPlaybackUrl":"https://v/p.m3u8","status":"LIVE_PUBLIC"},"chatToken":"c"})");
  ASSERT_TRUE(object.is<GetLiveVideoStreamStatusResponse>());
  // The index follows the order of the alternatives: 0 is the string, 1 the object.
  EXPECT_EQ(object.oneOf.index(), 1u);
  EXPECT_EQ(object.as<GetLiveVideoStreamStatusResponse>()->source_->noRedirectPlaybackUrl, "https://v/p.m3u8");
  EXPECT_EQ(encode(object), R"({"chatToken":"c","source":{"noRedirectPlaybackUrl":"https://v/p.m3u8","status":"LIVE_PUBLIC"}})");

  // The reply is a JSON string whose content happens to be JSON. Decoding keeps it as text without
  // unpacking it, and writing escapes it again.
  const auto text = decodeOk<GetLiveVideoStreamStatus200Response>(R"("{\"source\":{\"noRedirectPlaybackUrl\":\"u\"}}")");
  ASSERT_TRUE(text.is<std::string>());
  EXPECT_EQ(encode(text), R"("{\"source\":{\"noRedirectPlaybackUrl\":\"u\"}}")");
  // An empty array passes as the object, whereas "[1]" is refused further down.
  EXPECT_TRUE(decodeOk<GetLiveVideoStreamStatus200Response>("[]").is<GetLiveVideoStreamStatusResponse>());

  // A holder of the text never equals one of the object, even when the text is that object's JSON.
  const auto sameAsText = decodeOk<GetLiveVideoStreamStatus200Response>(R"({"source":{"noRedirectPlaybackUrl":"u"}})");
  EXPECT_NE(text, sameAsText);
  EXPECT_EQ(sameAsText, decodeOk<GetLiveVideoStreamStatus200Response>(encode(sameAsText)));
  // Equal values must hash alike, so the hash is compared on a separately decoded copy.
  EXPECT_EQ(sameAsText.hashCode(), decodeOk<GetLiveVideoStreamStatus200Response>(encode(sameAsText)).hashCode());
  // The printed form uses the C++ member name `source_`, not the JSON key, and leaves out the
  // unset chat token.
  EXPECT_EQ(sameAsText.toString(),
            "GetLiveVideoStreamStatus200Response {\n  oneOf=GetLiveVideoStreamStatusResponse {\n    source_="
            "GetLiveVideoStreamStatusResponseSource {\n      noRedirectPlaybackUrl=u,\n    },\n  },\n}");

  // Neither alternative fits these values. The message names both types and not the reason either
  // one failed, so it is the same for a bare number and for an object with one wrong member.
  for (const char* bad : {"5", "true", R"({"chatToken":5})", R"({"source":"x"})", "[1]"}) {
    auto result = standardSerializers().decode<GetLiveVideoStreamStatus200Response>(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().message(),
              "failed to deserialize to any of the provided types: OneOf<string, GetLiveVideoStreamStatusResponse>")
        << bad;
  }
}

TEST(LiveVideoStatus, TheStatusIsTakenFromEitherAlternative) {
  // Folds the outcome into one string: "failed: " plus the error chain, the playback URL, or an
  // empty string when the source or its URL is absent.
  auto playbackOf = [](const std::optional<GetLiveVideoStreamStatus200Response>& reply) -> std::string {
    auto status = streamStatusOf(reply);
    if (!status) return "failed: " + status.error().text();
    return status->source_ ? status->source_->noRedirectPlaybackUrl.value_or("") : "";
  };
  // The normal reply is the object itself: its status is used as it is.
  EXPECT_EQ(playbackOf(decodeOk<GetLiveVideoStreamStatus200Response>(R"({"source":{"noRedirectPlaybackUrl":"https://o"}})")),
            "https://o");
  // The text alternative is decoded as JSON in a second step, and the blank before the brace does
  // no harm.
  EXPECT_EQ(playbackOf(decodeOk<GetLiveVideoStreamStatus200Response>(R"(" {\"source\":{\"noRedirectPlaybackUrl\":\"https://t\"}}")")),
            "https://t");
  // No reply at all is not an error; it gives a status without a source.
  EXPECT_EQ(playbackOf(std::nullopt), "");
  // rfind limited to position 0 tests for the prefix, so these checks do not depend on the rest of
  // the error text.
  EXPECT_EQ(playbackOf(decodeOk<GetLiveVideoStreamStatus200Response>(R"("not json")")).rfind("failed: ", 0), 0u);
  // Inside a text an empty array is refused, although the bare [] above decodes as the status
  // object.
  EXPECT_EQ(playbackOf(decodeOk<GetLiveVideoStreamStatus200Response>(R"("[]")")).rfind("failed: ", 0), 0u);
  EXPECT_EQ(playbackOf(decodeOk<GetLiveVideoStreamStatus200Response>(R"("{\"chatToken\":1}")")).rfind("failed: ", 0), 0u);
}

}  // namespace
}  // namespace tarvix::test
