#pragma once
// Preparing media for upload and uploading them: the kind of a file from its MIME type (GIO), a picture
// compressed to at most 4 MiB on a worker (GdkPixbuf), a video re-encoded by the ffmpeg program (run with
// an argument vector, never through a shell), and the chunked upload of one file.
//
//   auto kind = mediaTypeFromPath("/home/me/clip.MP4");                      // MediaType::video
//   std::optional<std::filesystem::path> small = co_await convertImage(path, "jpg");
//   std::optional<std::string> id = co_await container.read(mediaUploadServiceProvider)->upload(path, *kind);
//
// Converted copies go to a private folder (mode 0700) under the temporary directory, each with a name of
// its own; they are left for the caller.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/media_data.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"

namespace murmel::api {

inline constexpr std::int64_t kMaxImageBytes = 4 * 1024 * 1024;

// The MIME type the platform gives for the path's extension (lower-cased); none without one it knows.
[[nodiscard]] std::optional<std::string> mimeTypeFromPath(const std::string& path);
// video/* → video, exactly image/gif → gif, image/* → image; none otherwise.
[[nodiscard]] std::optional<data::MediaType> mediaTypeFromPath(const std::string& path);

// The process's private folder for converted media, made on first use.
[[nodiscard]] std::filesystem::path mediaTempFolder();

// Pure, for any thread: the picture re-encoded as `extension` ("jpg", "png", "webp"), smaller in quality
// and then in size until it fits `maxBytes`. Empty when the picture cannot be read or made to fit.
[[nodiscard]] std::string compressImage(const std::string& path, const std::string& extension, std::int64_t maxBytes);

// The compressed copy, or none when the picture cannot be prepared.
[[nodiscard]] async::Task<std::optional<std::filesystem::path>> convertImage(std::string path, std::string extension);

// The arguments ffmpeg is started with: overwrite, H.264 video, AAC stereo audio, 30 frames a second,
// scaled with its aspect ratio kept to fit 1280 × 720 (720 × 1280 upright).
[[nodiscard]] std::vector<std::string> ffmpegArguments(const std::string& source, const std::string& destination,
                                                       const std::string& program = "ffmpeg");
// The re-encoded copy, or none when ffmpeg failed; fails when ffmpeg cannot be started.
[[nodiscard]] async::Task<std::optional<std::filesystem::path>> convertVideo(std::string path, std::string extension,
                                                                            std::string program = "ffmpeg");

class MediaUploadService {
 public:
  explicit MediaUploadService(state::ProviderContainer& container) : container_(container) {}

  // Told with the share of the file the service has accepted so far (0 to 1).
  using Progress = std::function<void(double sent)>;

  // The service's media id; none when nothing was sent (empty file, unknown type) or INIT gave no id.
  // Fails when a request fails, the file cannot be read or processing fails.
  [[nodiscard]] async::Task<std::optional<std::string>> upload(std::string path, data::MediaType type,
                                                               Progress onProgress = nullptr) const;

 private:
  state::ProviderContainer& container_;
};

// "MediaUploadService".
extern const state::Provider<std::shared_ptr<MediaUploadService>> mediaUploadServiceProvider;

}  // namespace murmel::api
