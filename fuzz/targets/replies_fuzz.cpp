// Every reply root the wrapper decodes, and what the wrapper does with a decoded reply: the timeline
// pages and user lists become records (whose stored form must read back), the user lookups, mentions,
// mutation, upload and stream-status replies are read as the API groups read them.
//
// A failure the wrapper reports (a RequestError of a rejected reply, a CodecError of a reply that does
// not decode or build) is a failed request and fine; any other exception, a crash or a sanitizer report
// is a fault.

#include <boost/json/serialize.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "murmel/http/error.h"
#include "murmel/http/response.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/operations/replies.h"
#include "tarvix/records/tweet.h"
#include "tarvix/records/user.h"
#include "tarvix/serializers/standard_serializers.h"

namespace {

using namespace tarvix;
namespace http = murmel::http;

// The diagnostic headers of a real reply, so that the page builders get past them.
std::shared_ptr<const http::Headers> replyHeaders() {
  static const auto headers = std::make_shared<const http::Headers>(http::Headers{
      {"x-connection-hash", "0123456789abcdef"},
      {"x-content-type-options", "nosniff"},
      {"x-frame-options", "SAMEORIGIN"},
      {"x-rate-limit-limit", "500"},
      {"x-rate-limit-remaining", "499"},
      {"x-rate-limit-reset", "1700000000"},
      {"x-response-time", "120"},
      {"x-tfe-preserve-body", "true"},
      {"x-transaction-id", "abc"},
      {"x-twitter-response-tags", "BouncerCompliant"},
      {"x-xss-protection", "0"},
  });
  return headers;
}

std::shared_ptr<const http::Response> replyOf(std::string_view body) {
  auto reply = std::make_shared<http::Response>();
  reply->statusCode = 200;
  reply->headers = replyHeaders();
  reply->body = std::string(body);
  return reply;
}

// MURMEL_FUZZ_STORED_OUT=<folder>: every stored form checked is also written there, one file each (the
// seeds of the stored-tweet corpus were made so from this corpus).
void keepStoredForm(const std::string& stored) {
  static const char* folder = std::getenv("MURMEL_FUZZ_STORED_OUT");
  if (!folder) return;
  std::ofstream(std::filesystem::path(folder) / (std::to_string(std::hash<std::string>{}(stored)) + ".json"))
      << stored;
}

// Only records with their item result, tweet and author (and nested records alike) read back whole;
// the others (carriers, mentions) are never stored.
bool storable(const TweetApiUtils& record) {
  if (!record.raw || !record.tweet || !record.user) return false;
  for (const auto& reply : record.replies()) {
    if (!storable(reply)) return false;
  }
  return (!record.quoted || storable(*record.quoted)) && (!record.retweeted || storable(*record.retweeted));
}

// The stored form of a record reads back as an equal record, and writes the same text again.
void checkStoredForm(const TweetApiUtils& record) {
  const std::string stored = boost::json::serialize(record.toJson());
  if (!storable(record)) return;
  keepStoredForm(stored);
  auto back = TweetApiUtils::fromJson(stored);
  if (!back) std::abort();
  if (boost::json::serialize(back->toJson()) != stored) std::abort();
  for (const auto& reply : record.replies()) checkStoredForm(reply);
}

// The timeline checks of the API groups: a missing timeline fails, so does an empty one without "data".
const Timeline& requireTimeline(const http::Response& reply, const Timeline* timeline) {
  if (!timeline) throw api::replyFailure(reply, "the reply holds no timeline");
  if (timeline->instructions.empty()) api::requireData(reply);
  return *timeline;
}

template <class Root>
void tweetTimeline(std::string_view body, const Timeline* (*pick)(const Root&)) {
  auto decoded = standardSerializers().decode<Root>(body);
  if (!decoded) return;
  auto reply = replyOf(body);
  const Timeline& timeline = requireTimeline(*reply, pick(*decoded));
  TweetListApiUtilsResponse page = tweetPage(reply, timeline);
  (void)page.toString();
  (void)page.hashCode();
  for (const auto& record : page.tweets()) checkStoredForm(record);
}

template <class Root>
void userTimeline(std::string_view body, const Timeline* (*pick)(const Root&)) {
  auto decoded = standardSerializers().decode<Root>(body);
  if (!decoded) return;
  auto reply = replyOf(body);
  UserListApiUtilsResponse page = userPage(reply, requireTimeline(*reply, pick(*decoded)));
  (void)page.toString();
  (void)page.hashCode();
}

template <class Root>
void plain(std::string_view body) {
  auto decoded = standardSerializers().decode<Root>(body);
  if (!decoded) return;
  (void)decoded->toString();
  (void)decoded->hashCode();
}

void users(std::string_view body) {
  if (auto decoded = standardSerializers().decode<UserResponse>(body)) {
    UserApiUtilsResponseBuilder out;
    out.data = decoded->data->user->result;
    auto reply = replyOf(body);
    out.header = buildHeader(reply->headers).toBuilder();
    out.raw.response = reply;
    (void)out.build().toString();
  }
  if (auto decoded = standardSerializers().decode<UsersResponse>(body)) {
    auto reply = replyOf(body);
    if (decoded->data->users.empty()) api::requireData(*reply);
    auto list = std::make_shared<std::vector<User>>();
    for (const auto& entry : decoded->data->users) list->push_back(*entry.result);
    UsersApiUtilsResponseBuilder out;
    out.data = std::move(list);
    out.header = buildHeader(reply->headers).toBuilder();
    out.raw.response = reply;
    (void)out.build().toString();
  }
}

void writesAndOthers(std::string_view body) {
  (void)replyErrors(body);
  if (auto decoded = standardSerializers().decode<DeleteTweetResponse>(body)) (void)hasResult(*decoded);
  if (auto decoded = standardSerializers().decode<DeleteRetweetResponse>(body)) (void)hasResult(*decoded);
  if (auto decoded = standardSerializers().decode<CreateBookmarkResponse>(body)) (void)isDone(*decoded);
  if (auto decoded = standardSerializers().decode<DeleteBookmarkResponse>(body)) (void)isDone(*decoded);
  if (auto decoded = standardSerializers().decode<MediaUploadResponse>(body)) (void)processingOf(*decoded);
  if (auto decoded = standardSerializers().decode<GetLiveVideoStreamStatus200Response>(body)) {
    if (auto status = streamStatusOf(*decoded)) (void)status.value().toString();
  }
  if (auto decoded = standardSerializers().decode<GetMentionsResponse>(body)) {
    for (const auto& record : mentionsToTweets(*decoded)) checkStoredForm(record);
  }
  plain<CreateTweetResponse>(body);
  plain<CreateRetweetResponse>(body);
  plain<FavoriteTweetResponseData>(body);
  plain<UnfavoriteTweetResponseData>(body);
  plain<AudioSpaceResponse>(body);
  plain<GuideResponse>(body);
  plain<FleetLineListResponse>(body);
}

// Runs one reading; the failures the wrapper reports end it quietly.
template <class F>
void guarded(F&& read) {
  try {
    read();
  } catch (const http::RequestError&) {
  } catch (const CodecError&) {
  } catch (const http::MultipleHeaderValues&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  guarded([&] {
    tweetTimeline<SearchTimelineResponse>(body, [](const SearchTimelineResponse& r) {
      return r.data->searchByRawQuery->searchTimeline->timeline.get();
    });
  });
  guarded([&] {
    tweetTimeline<BookmarksResponse>(body,
                                     [](const BookmarksResponse& r) { return r.data->bookmarkTimelineV2->timeline.get(); });
  });
  guarded([&] {
    tweetTimeline<UserTweetsResponse>(
        body, [](const UserTweetsResponse& r) { return r.data->user->result->timelineV2->timeline.get(); });
  });
  guarded([&] {
    tweetTimeline<ListLatestTweetsTimelineResponse>(body, [](const ListLatestTweetsTimelineResponse& r) {
      return r.data->list->tweetsTimeline->timeline.get();
    });
  });
  guarded([&] {
    tweetTimeline<TweetDetailResponse>(
        body, [](const TweetDetailResponse& r) { return r.data->threadedConversationWithInjectionsV2.get(); });
  });
  guarded([&] {
    tweetTimeline<CombinedListsResponse>(
        body, [](const CombinedListsResponse& r) { return r.data->user->result->timeline->timeline.get(); });
  });
  guarded([&] {
    tweetTimeline<ListsManagementPageTimelineResponse>(body, [](const ListsManagementPageTimelineResponse& r) {
      return r.data->viewer->listManagementTimeline->timeline.get();
    });
  });
  guarded([&] {
    tweetTimeline<TimelineResponse>(body, [](const TimelineResponse& r) { return r.data->home->homeTimelineUrt.get(); });
  });
  guarded([&] {
    userTimeline<FollowResponse>(body, [](const FollowResponse& r) -> const Timeline* {
      return r.data->user->result ? r.data->user->result->timeline->timeline.get() : nullptr;
    });
  });
  guarded([&] {
    userTimeline<ListMembersResponse>(
        body, [](const ListMembersResponse& r) { return r.data->list->membersTimeline->timeline.get(); });
  });
  guarded([&] { users(body); });
  guarded([&] { writesAndOthers(body); });
  return 0;
}
