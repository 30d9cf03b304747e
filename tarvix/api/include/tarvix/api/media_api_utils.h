#pragma once
// Media upload: the INIT, APPEND and FINALIZE commands to the media-upload host, and `upload`, which
// runs them for one file and waits for the service to finish processing it.
//
//   auto media = client.getMediaApi();
//   std::optional<std::string> id = co_await media.upload(bytes, "video/mp4", tarvix::api::kTweetVideo);
//   // none: nothing was sent (empty file, unknown type) or INIT gave no id; an exception: the upload or
//   // the processing failed, or processing did not finish in time.
//
// Values put into the command's query are percent-encoded ("video/mp4" goes as "video%2Fmp4"). The
// first command of a session leaves "Origin" and "Referer" in the session client's base headers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "murmel/async/clock.h"
#include "murmel/async/task.h"
#include "tarvix/generated/endpoints/write_apis.h"

namespace tarvix::api {

inline constexpr const char* kTweetImage = "TWEET_IMAGE";
inline constexpr const char* kTweetGif = "TWEET_GIF";
inline constexpr const char* kTweetVideo = "TWEET_VIDEO";

// Processing that failed, ended in a state this client does not know, or did not finish in time, and a
// FINALIZE without a reply body.
struct MediaUploadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MediaUploadOptions {
  MediaUploadOptions() = default;

  std::size_t segmentSize = 500'000;
  // How long processing may take, from the first FINALIZE.
  std::chrono::seconds processingLimit{std::chrono::minutes(5)};
  // Waits between FINALIZE polls run on this clock (the default clock when null); it must outlive the upload.
  murmel::async::Clock* clock = nullptr;
  // Told after each APPEND the service accepted: the bytes sent so far and the file's size.
  std::function<void(std::size_t sent, std::size_t total)> onProgress;
};

class MediaApiUtils {
 public:
  explicit MediaApiUtils(PostApiExtends api) : api_(std::move(api)) {}

  [[nodiscard]] ReplyTask<MediaUploadResponse> postMediaUploadByInit(std::string mediaCategory, std::string mediaType,
                                                                     std::int64_t totalBytes) const;
  // True when the service answered 204.
  [[nodiscard]] murmel::async::Task<bool> postMediaUploadByAppend(std::string segment, std::string mediaId,
                                                                  std::int64_t segmentIndex) const;
  [[nodiscard]] ReplyTask<MediaUploadResponse> postMediaUploadByFINALIZE(std::string mediaId) const;

  // INIT, one APPEND per segment (in order, each awaited), FINALIZE; while the processing state is
  // "pending" or "in_progress", FINALIZE again after the service's check_after_secs (1 s when absent),
  // within options.processingLimit. The media id once processing succeeded or when the service reports
  // no processing; MediaUploadError when it failed or took too long.
  [[nodiscard]] murmel::async::Task<std::optional<std::string>> upload(std::string bytes, std::string mediaType,
                                                                       std::string mediaCategory,
                                                                       MediaUploadOptions options = {}) const;

 private:
  PostApiExtends api_;
};

}  // namespace tarvix::api
