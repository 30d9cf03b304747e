/*
 * Turns decoded replies, or the raw body of one, into plain answers a caller can branch on: error
 * codes, yes or no, a processing stage, a stream status. Missing data does not throw in these
 * readers; it comes back as an empty list, false or MediaProcessing::none. The stream status alone
 * returns a Result, because its text may still need decoding here.
 */
#include "tarvix/operations/replies.h"

#include <algorithm>

#include "murmel/ascii/ascii.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {

// Order and repeats are kept and errors without a code are dropped: codes 7, unset, 7 give {7, 7}.
// An empty result therefore does not prove that there were no errors.
std::vector<std::int64_t> errorCodes(const std::optional<std::vector<ServiceError>>& errors) {
  std::vector<std::int64_t> codes;
  if (!errors) return codes;
  for (const auto& error : *errors)
    if (error.code) codes.push_back(*error.code);
  return codes;
}

// A body that fails to decode gives the same empty list as one without errors, so callers cannot
// tell the two apart.
std::vector<ServiceError> replyErrors(std::string_view body) {
  auto reply = standardSerializers().decode<ReplyErrors>(body);
  if (!reply || !reply->errors) return {};
  return *reply->errors;
}

bool hasResult(const DeleteTweetResponse& reply) { return reply.data && reply.data->deleteRetweet; }

bool hasResult(const DeleteRetweetResponse& reply) { return reply.data && reply.data->createRetweet; }

namespace {

// Only the message is lowered, so the constant must stay in lower case. Lengths must match too:
// "Done" passes, "done." does not.
bool saysDone(std::string_view message) {
  constexpr std::string_view done = "done";
  return std::ranges::equal(message, done, [](char a, char b) {
    return murmel::ascii::toLower(a) == b;
  });
}

}  // namespace

bool isDone(const CreateBookmarkResponse& reply) { return reply.data && saysDone(reply.data->tweetBookmarkPut); }

bool isDone(const DeleteBookmarkResponse& reply) { return reply.data && saysDone(reply.data->tweetBookmarkDelete); }

// A missing state is none, while a text outside the four, including "Pending" with a capital, is
// unknown.
MediaProcessing processingOf(const MediaUploadResponse& reply) {
  if (!reply.processingInfo || !reply.processingInfo->state) return MediaProcessing::none;
  const std::string& state = *reply.processingInfo->state;
  if (state == "pending") return MediaProcessing::pending;
  if (state == "in_progress") return MediaProcessing::inProgress;
  if (state == "succeeded") return MediaProcessing::succeeded;
  if (state == "failed") return MediaProcessing::failed;
  return MediaProcessing::unknown;
}

Result<GetLiveVideoStreamStatusResponse> streamStatusOf(
    const std::optional<GetLiveVideoStreamStatus200Response>& reply) {
  if (reply) {
    if (const auto* status = reply->as<GetLiveVideoStreamStatusResponse>()) return *status;
  }
  // No reply, or one holding neither alternative, is decoded as an empty object. The view points
  // into the reply's own string, which outlives it.
  const std::string_view text = reply && reply->as<std::string>() ? std::string_view(*reply->as<std::string>())
                                                                   : std::string_view("{}");
  auto status = standardSerializers().decode<GetLiveVideoStreamStatusResponse>(text);
  // Only an object is a status; the decoder would also read an array as a key and value sequence.
  if (status && text[text.find_first_not_of(" \t\r\n")] != '{') {
    return codec::typeError("a JSON object", "a JSON array");
  }
  return status;
}

}  // namespace tarvix
