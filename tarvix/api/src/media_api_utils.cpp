/*
 * Sends one file to the upload endpoint in three steps and polls until the service has finished
 * with it. The public methods build a query path with command() and hand it to the api; upload()
 * passes everything to the coroutine runUpload, which calls those same methods in turn. INIT gives
 * the media id that each later command names, segments then go up strictly in order, and FINALIZE
 * both closes the upload and serves as the poll for its processing state.
 */
#include "tarvix/api/media_api_utils.h"

#include <algorithm>

#include "murmel/async/delay.h"
#include "murmel/http/url.h"
#include "tarvix/operations/replies.h"

namespace tarvix::api {

namespace async = murmel::async;
namespace http = murmel::http;

namespace {

constexpr const char* kUploadPath = "/i/media/upload.json";

// Keys are appended as they are, so they must already be fit for a query; only values are encoded.
// APPEND for medium 7, segment 0 gives
// "/i/media/upload.json?command=APPEND&media_id=7&segment_index=0".
std::string command(const char* name, const http::QueryParameters& values) {
  std::string path = std::string(kUploadPath) + "?command=" + name;
  for (const auto& [key, value] : values) path += "&" + key + "=" + http::percentEncode(value);
  return path;
}

// Text for the failure message: the state, or "none" when the reply has no processing info or no
// state in it, followed by the service's error text if there is one.
std::string describeState(const MediaUploadResponse& reply) {
  const auto& info = reply.processingInfo;
  std::string text = info && info->state ? *info->state : std::string("none");
  if (info && info->error) text += " " + info->error->text();
  return text;
}

// All parameters are values, so the coroutine frame owns them and the caller's MediaApiUtils and
// strings may go away during the upload. Only the clock is held by pointer.
async::Task<std::optional<std::string>> runUpload(MediaApiUtils media, std::string bytes, std::string mediaType,
                                                  std::string mediaCategory, MediaUploadOptions options) {
  // Nothing to announce: the caller posts without this medium.
  if (bytes.empty() || mediaType.empty()) co_return std::nullopt;
  async::Clock& clock = options.clock ? *options.clock : async::defaultClock();
  // A segment size of 0 would never advance the offset below and the loop would not end, so it is
  // raised to 1.
  const std::size_t segmentSize = std::max<std::size_t>(options.segmentSize, 1);

  auto announcing = media.postMediaUploadByInit(mediaCategory, mediaType, static_cast<std::int64_t>(bytes.size()));
  TypedResponse<MediaUploadResponse> init = co_await std::move(announcing);
  if (!init.data) co_return std::nullopt;
  const std::string mediaId = std::to_string(init.data->mediaId);

  std::int64_t index = 0;
  // With 1,200,000 bytes and segments of 500,000 the offsets are 0, 500,000 and 1,000,000 with
  // indexes 0, 1 and 2. substr cuts the last segment to 200,000 bytes, and min keeps the last
  // progress report at 1,200,000 instead of 1,500,000.
  for (std::size_t offset = 0; offset < bytes.size(); offset += segmentSize, ++index) {
    auto appending = media.postMediaUploadByAppend(bytes.substr(offset, segmentSize), mediaId, index);
    (void)co_await std::move(appending);
    if (options.onProgress) options.onProgress(std::min(offset + segmentSize, bytes.size()), bytes.size());
  }

  // Taken after the last APPEND, so time spent sending segments does not count against
  // processingLimit.
  const auto deadline = clock.now() + options.processingLimit;
  // The id the tweet names is the one the first FINALIZE gave; the polls only report on its processing.
  std::optional<std::string> finalizedId;
  for (;;) {
    auto finalizing = media.postMediaUploadByFINALIZE(mediaId);
    TypedResponse<MediaUploadResponse> done = co_await std::move(finalizing);
    if (!done.data) throw MediaUploadError("FINALIZE of medium " + mediaId + " gave no reply");
    if (!finalizedId) finalizedId = done.data->mediaIdString;
    switch (processingOf(*done.data)) {
      case MediaProcessing::none:
      case MediaProcessing::succeeded:
        co_return finalizedId;
      case MediaProcessing::pending:
      case MediaProcessing::inProgress:
        break;
      case MediaProcessing::failed:
      case MediaProcessing::unknown:
        throw MediaUploadError("processing of medium " + mediaId + " ended: " + describeState(*done.data));
    }
    // Only the pending and in-progress cases get here, and the dereference relies on processingOf
    // reporting them only for a reply that has processingInfo.
    const auto& info = *done.data->processingInfo;
    // An absent, zero or negative check_after_secs becomes 1 s, so the loop cannot poll without a
    // pause.
    const auto wait = std::chrono::seconds(std::max<std::int64_t>(info.checkAfterSecs.value_or(1), 1));
    // Checked before waiting: with a limit of 300 s, 290 s gone and a wait of 15 s, the upload
    // fails at once rather than sleeping past the deadline. A wait that ends exactly on the
    // deadline is still made.
    if (clock.now() + wait > deadline) {
      throw MediaUploadError("processing of medium " + mediaId + " did not finish within " +
                             std::to_string(options.processingLimit.count()) + " s");
    }
    auto waiting = async::delay(wait, clock);
    co_await std::move(waiting);
  }
}

}  // namespace

ReplyTask<MediaUploadResponse> MediaApiUtils::postMediaUploadByInit(std::string mediaCategory, std::string mediaType,
                                                                    std::int64_t totalBytes) const {
  return api_.postMediaUploadByInit(command("INIT", {{"total_bytes", std::to_string(totalBytes)},
                                                     {"media_type", std::move(mediaType)},
                                                     {"media_category", std::move(mediaCategory)}}));
}

async::Task<bool> MediaApiUtils::postMediaUploadByAppend(std::string segment, std::string mediaId,
                                                         std::int64_t segmentIndex) const {
  return api_.postMediaUploadByAppend(
      std::move(segment),
      command("APPEND", {{"media_id", std::move(mediaId)}, {"segment_index", std::to_string(segmentIndex)}}));
}

ReplyTask<MediaUploadResponse> MediaApiUtils::postMediaUploadByFINALIZE(std::string mediaId) const {
  return api_.postMediaUploadByFINALIZE(command("FINALIZE", {{"media_id", std::move(mediaId)}, {"allow_async", "true"}}));
}

async::Task<std::optional<std::string>> MediaApiUtils::upload(std::string bytes, std::string mediaType,
                                                              std::string mediaCategory,
                                                              MediaUploadOptions options) const {
  // Passes a copy of this object, so the running upload does not depend on the lifetime of the one
  // it was called on.
  return runUpload(*this, std::move(bytes), std::move(mediaType), std::move(mediaCategory), options);
}

}  // namespace tarvix::api
