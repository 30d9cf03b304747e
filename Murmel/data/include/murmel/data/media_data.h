#pragma once
// The media of a tweet: a picture (ImageMediaData) or a video or GIF (VideoMediaData), held together as
// MediaData with the questions every view asks (kind, aspect ratio, best and shown address).

#include <boost/json/object.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvix {
struct Media;
}

namespace murmel::data {

enum class MediaType { image, gif, video };

// "image", "gif", "video".
[[nodiscard]] const char* toString(MediaType type);

struct ImageMediaData {
  std::string baseUrl;  // without size parameters
  double aspectRatioDouble = 16.0 / 9.0;

  [[nodiscard]] MediaType type() const { return MediaType::image; }
  [[nodiscard]] std::string bestUrl() const { return baseUrl + "?name=large&format=png"; }
  [[nodiscard]] std::string medium() const { return baseUrl + "?name=medium&format=jpg"; }
  [[nodiscard]] std::string appropriateUrl() const { return medium(); }

  bool operator==(const ImageMediaData&) const = default;
};

struct VideoMediaData {
  double aspectRatioDouble = 16.0 / 9.0;
  std::optional<std::chrono::milliseconds> duration;
  // Encodings by rising bit rate; those without a bit rate last.
  std::vector<std::string> variants;
  ImageMediaData thumbnail;
  MediaType type = MediaType::video;  // gif or video

  // A medium of type "video" or "animated_gif".
  [[nodiscard]] static VideoMediaData fromV3(const tarvix::Media& media);

  // "" without variants; the first of one or two; otherwise the second-to-last (so that one encoding
  // without a bit rate, standing last, does not win over the highest bit rate).
  [[nodiscard]] std::string bestUrl() const;
  [[nodiscard]] std::string appropriateUrl() const { return bestUrl(); }

  bool operator==(const VideoMediaData&) const = default;
};

// One medium of a tweet.
class MediaData {
 public:
  MediaData(ImageMediaData image) : value_(std::move(image)) {}  // NOLINT: implicit by design
  MediaData(VideoMediaData video) : value_(std::move(video)) {}  // NOLINT: implicit by design

  [[nodiscard]] MediaType type() const;
  [[nodiscard]] double aspectRatioDouble() const;
  [[nodiscard]] std::string bestUrl() const;
  [[nodiscard]] std::string appropriateUrl() const;

  [[nodiscard]] const ImageMediaData* image() const { return std::get_if<ImageMediaData>(&value_); }
  [[nodiscard]] const VideoMediaData* video() const { return std::get_if<VideoMediaData>(&value_); }

  [[nodiscard]] boost::json::object toJson() const;
  [[nodiscard]] static MediaData fromJson(const boost::json::object& json);

  bool operator==(const MediaData&) const = default;
  [[nodiscard]] std::string toString() const;

 private:
  std::variant<ImageMediaData, VideoMediaData> value_;
};

}  // namespace murmel::data
