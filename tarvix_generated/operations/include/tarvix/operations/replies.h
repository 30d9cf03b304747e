#pragma once
// Readings of the mutation, upload and live-video replies that the client's callers need, kept here so
// that every caller reads them the same way.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tarvix/model/models.h"
#include "tarvix/runtime/result.h"

namespace tarvix {

// The codes of a reply's "errors" list, in order; empty when it has none. The service says "already
// done" with some of them (139 already liked, 327 already retweeted, 144 no such tweet).
[[nodiscard]] std::vector<std::int64_t> errorCodes(const std::optional<std::vector<ServiceError>>& errors);
// The "errors" list of any reply body, also of one that does not decode as its operation's model
// (a like answered with 139 and no data). Empty when the body has none or cannot be read.
[[nodiscard]] std::vector<ServiceError> replyErrors(std::string_view body);

// Whether the service did what was asked. A DeleteTweet or DeleteRetweet reply decodes without its
// result, so one that carries only "errors" is a refusal, not a success.
[[nodiscard]] bool hasResult(const DeleteTweetResponse& reply);
[[nodiscard]] bool hasResult(const DeleteRetweetResponse& reply);
// The bookmark replies: their message is "done" in any letter case.
[[nodiscard]] bool isDone(const CreateBookmarkResponse& reply);
[[nodiscard]] bool isDone(const DeleteBookmarkResponse& reply);

// Where the processing of an uploaded medium stands after INIT or FINALIZE.
enum class MediaProcessing {
  none,        // no processing state: nothing to wait for
  pending,     // queued; ask again after check_after_secs
  inProgress,  // running; ask again after check_after_secs
  succeeded,
  failed,      // the medium is unusable; processing_info.error says why
  unknown,     // a state this client does not know
};
[[nodiscard]] MediaProcessing processingOf(const MediaUploadResponse& reply);

// The stream status a live-video status reply holds: the status object itself, or the text
// alternative parsed as JSON; no reply reads as "{}", a status with every member absent. A text that
// is not a JSON object of the status fails.
[[nodiscard]] Result<GetLiveVideoStreamStatusResponse> streamStatusOf(
    const std::optional<GetLiveVideoStreamStatus200Response>& reply);

}  // namespace tarvix
