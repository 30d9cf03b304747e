#pragma once
// The read groups of the generated client: sixteen GraphQL queries and four REST reads. Each operation
// is one instance of the endpoint recipe (endpoint.h): its path, its query and its root model.
//
//   tarvix::TweetApi api(dio, tarvix::standardSerializers());
//   tarvix::GraphqlArgs args(queryId, variablesJson, featuresJson);
//   auto reply = co_await api.getUserTweets(std::move(args));     // TypedResponse<UserTweetsResponse>
//
// Every group only refers to the session HTTP client and the registry; making one is cheap.

#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/http/client.h"
#include "tarvix/generated/api/endpoint.h"
#include "tarvix/generated/api/tarvix_generated.h"
#include "tarvix/model/models.h"
#include "tarvix/runtime/serializers.h"

namespace tarvix {

// The named arguments of a GraphQL read. Absent variables or features take the operation's defaults
// (query_defaults.h); "fieldToggles" is read by getSearchTimeline only.
struct GraphqlArgs {
  GraphqlArgs() = default;
  GraphqlArgs(std::string queryId, std::string variablesJson, std::string featuresJson)
      : pathQueryId(std::move(queryId)), variables(std::move(variablesJson)), features(std::move(featuresJson)) {}

  std::string pathQueryId;
  std::optional<std::string> variables;
  std::optional<std::string> features;
  std::optional<std::string> fieldToggles;
  ReadArgs read;  // cancel token, headers, extra, status check, progress
  bool page = false;  // a timeline page read for its tweet records only (Serializers::decodePage)
};

// Holds what every group is made over.
class ApiGroup {
 public:
  // `serializers` must outlive the group (the standard registry lives for the whole process).
  ApiGroup(std::shared_ptr<murmel::http::HttpClient> dio, const Serializers& serializers)
      : dio_(std::move(dio)), serializers_(&serializers) {}
  explicit ApiGroup(const TarvixGenerated& generated) : ApiGroup(generated.dio(), generated.serializers()) {}

  [[nodiscard]] const std::shared_ptr<murmel::http::HttpClient>& dio() const noexcept { return dio_; }
  [[nodiscard]] const Serializers& serializers() const noexcept { return *serializers_; }

 private:
  std::shared_ptr<murmel::http::HttpClient> dio_;
  const Serializers* serializers_;
};

template <class T>
using ReplyTask = murmel::async::Task<TypedResponse<T>>;

class TweetApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  [[nodiscard]] ReplyTask<SearchTimelineResponse> getSearchTimeline(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<BookmarksResponse> getBookmarks(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<UserTweetsResponse> getUserTweets(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<UserTweetsResponse> getLikes(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<ListLatestTweetsTimelineResponse> getListLatestTweetsTimeline(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<UserTweetsResponse> getUserMedia(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<UserTweetsResponse> getUserTweetsAndReplies(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<TweetDetailResponse> getTweetDetail(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<CombinedListsResponse> getCombinedLists(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<ListsManagementPageTimelineResponse> getListsManagementPageTimeline(GraphqlArgs args) const;
};

class UserApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  [[nodiscard]] ReplyTask<UsersResponse> getUsersByRestIds(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<UserResponse> getUserByScreenName(GraphqlArgs args) const;
};

class UserListApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  [[nodiscard]] ReplyTask<FollowResponse> getFollowing(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<FollowResponse> getFollowers(GraphqlArgs args) const;
  [[nodiscard]] ReplyTask<ListMembersResponse> getListMembers(GraphqlArgs args) const;
};

class SpaceApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  [[nodiscard]] ReplyTask<AudioSpaceResponse> audioSpaceById(GraphqlArgs args) const;
};

class V11GetApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  // `id` goes into the last path segment, percent-encoded.
  [[nodiscard]] ReplyTask<GetLiveVideoStreamStatus200Response> getLiveVideoStreamStatus(std::string id) const;
};

class V20GetApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  // Always the first page: "cursor" is empty and "count" 20.
  [[nodiscard]] ReplyTask<GetMentionsResponse> getNotificationsMentions() const;
  [[nodiscard]] ReplyTask<GuideResponse> getGuide() const;
};

class FleetsGetApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  [[nodiscard]] ReplyTask<FleetLineListResponse> getFleetLineList() const;
};

}  // namespace tarvix
