#pragma once
// What the players need to know of one video or GIF of a tweet: its addresses, length, picture and shape.
// Built from the tweet's media record by the views that show it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace murmel {

namespace data {
struct VideoMediaData;
}

struct VideoMedia {
  enum class Type { video, animatedGif };

  std::string id;
  Type type = Type::video;
  std::string bestUrl;                                // the best MP4 file
  std::optional<std::chrono::milliseconds> duration;  // absent for GIFs and unknown lengths
  std::vector<std::string> variants;                  // ascending bitrate, the HLS playlist last
  std::string thumbnail;                              // the preview picture
  double aspectRatio = 16.0 / 9.0;                    // width / height

  [[nodiscard]] bool isGif() const noexcept { return type == Type::animatedGif; }
  bool operator==(const VideoMedia&) const = default;
};

// The player's view of a tweet's video or GIF record.
[[nodiscard]] VideoMedia videoMediaFrom(const data::VideoMediaData& record);

// The last variant that is an HLS playlist (contains ".m3u8"), or empty.
[[nodiscard]] std::string lastM3u8Variant(const VideoMedia& media);

}  // namespace murmel
