/*
 * Sends the audio space, stream status, mentions, guide and fleet line requests and gives their
 * replies the form the wrapper's callers use. The calls that check or convert a reply are
 * coroutines in the unnamed namespace. The const methods pass them copies of the table and the api
 * object, so a running task does not need the wrapper to stay alive. The guide and fleet line
 * calls hand on the client's own task unchanged.
 */
#include "tarvix/api/rest_api_utils.h"

#include "tarvix/api_util/api_util.h"
#include "tarvix/operations/replies.h"
#include "timeline_request.h"

namespace tarvix::api {

namespace async = murmel::async;

namespace {

async::Task<AudioSpaceResponse> audioSpace(std::shared_ptr<const OperationTable> table, SpaceApi api, std::string id) {
  boost::json::object variables{{"id", std::move(id)}};
  auto sending = query(std::move(table), std::move(api), "AudioSpaceById", std::move(variables),
                       &SpaceApi::audioSpaceById);
  TypedResponse<AudioSpaceResponse> reply = co_await std::move(sending);
  const AudioSpaceResponse& body = requireBody(reply);
  // Without its space the reply is the service's refusal when it says why; without a word it is a space
  // with nothing to play, which the caller reads as an empty media key.
  if ((!body.data || !body.data->audioSpace) && hasServiceErrors(reply.response)) {
    throw replyFailure(reply.response, "the service sent errors and no space");
  }
  // `body` refers into `reply`, which ends with this coroutine, so the result is copied out.
  co_return body;
}

async::Task<GetLiveVideoStreamStatusResponse> streamStatus(V11GetApi api, std::string mediaKey) {
  auto sending = api.getLiveVideoStreamStatus(std::move(mediaKey));
  TypedResponse<GetLiveVideoStreamStatus200Response> reply = co_await std::move(sending);
  auto status = streamStatusOf(reply.data);
  // The reader's own error text is appended and the response goes along, so a caller can see what
  // came instead of a status.
  if (!status) throw replyFailure(reply.response, "the stream status is not a JSON object: " + status.error().text());
  co_return std::move(status).value();
}

async::Task<TweetListApiUtilsResponse> mentions(V20GetApi api) {
  auto sending = api.getNotificationsMentions();
  TypedResponse<GetMentionsResponse> reply = co_await std::move(sending);
  TweetListApiUtilsResponseBuilder page;
  // A reply without a body gives an empty tweet list here, where `requireBody` would fail. Only
  // `data` is set; the other members stay as the builder starts them.
  page.data = std::make_shared<const std::vector<tarvix::TweetApiUtils>>(
      reply.data ? mentionsToTweets(*reply.data) : std::vector<tarvix::TweetApiUtils>());
  co_return page.build();
}

}  // namespace

async::Task<AudioSpaceResponse> SpaceApiUtils::getAudioSpaceById(std::string id) const {
  return audioSpace(table_, api_, std::move(id));
}

async::Task<GetLiveVideoStreamStatusResponse> V11GetApiUtils::getLiveVideoStreamStatus(std::string mediaKey) const {
  return streamStatus(api_, std::move(mediaKey));
}

async::Task<TweetListApiUtilsResponse> V20GetApiUtils::getNotificationsMentions() const { return mentions(api_); }

ReplyTask<GuideResponse> V20GetApiUtils::getGuide() const { return api_.getGuide(); }

ReplyTask<FleetLineListResponse> FleetsGetApiUtils::getFleetLineList() const { return api_.getFleetLineList(); }

}  // namespace tarvix::api
