#pragma once
// The sources a player can start on: the service's adaptive HLS master playlist, split into one quality
// per resolution, or the MP4 files of the media's variants. Pure functions; fetching is the notifier's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/http/headers.h"
#include "murmel/video_player/video_media.h"

namespace murmel {

// One selectable source: address, the name shown ("Auto" or width "x" height) and the request headers
// sent when a start opens it.
class Quality {
 public:
  Quality(std::string url, std::string name, http::Headers headers)
      : url_(std::move(url)), name_(std::move(name)), headers_(std::move(headers)) {}

  [[nodiscard]] const std::string& url() const noexcept { return url_; }
  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  [[nodiscard]] const http::Headers& headers() const noexcept { return headers_; }

  // The sort key: the width before the first "x", else the number formed by the name's digits; none
  // for a name without digits ("Auto").
  [[nodiscard]] std::optional<long long> quality() const;
  // Compares sort keys; equal when either has none.
  [[nodiscard]] int compareTo(const Quality& other) const;

  bool operator==(const Quality&) const = default;

 private:
  std::string url_;
  std::string name_;
  http::Headers headers_;
};

// Where the media lives: the service's web origin (for the browser-like headers) and the origin of its
// video host (to complete the stream paths of a master playlist).
struct MediaHosts {
  std::string webOrigin = "https://x.com";
  std::string videoOrigin = "https://video.twimg.com";
  bool operator==(const MediaHosts&) const = default;
};

// The service's hosts, or every host at MURMEL_SERVICE_URL when that is set (tests, local runs).
[[nodiscard]] MediaHosts mediaHostsFromEnvironment();

// The six browser-like headers the video host expects, in order.
[[nodiscard]] http::Headers streamRequestHeaders(const MediaHosts& hosts);

// The last path segment's text from its last "." (the query left out): ".m3u8", ".mp4"; empty when none.
[[nodiscard]] std::string extensionOf(std::string_view url);

// The qualities of a master playlist: one per resolution (a repeated resolution keeps its first place and
// takes the later address), the widest first, then "Auto" (the master playlist itself).
[[nodiscard]] std::vector<Quality> fromM3u8Playlist(std::string_view playlist, const std::string& masterUrl,
                                                    const MediaHosts& hosts, const http::Headers& headers);

// "Auto" (the start address), then one quality per MP4 variant whose address names a resolution, in the
// variants' order.
[[nodiscard]] std::vector<Quality> fromNotM3u8PlaylistUrl(const std::string& startUrl, const VideoMedia& media,
                                                          const http::Headers& headers);

// The media preferences that choose a source.
struct PlaySourcePreferences {
  int playSource = 0;  // 0 automatic, 1 fast (HLS), 2 slow (MP4)
  int playM3u8Minutes = 3;
};

// The address a start opens.
[[nodiscard]] std::string chooseStartUrl(const std::string& m3u8Url, const VideoMedia& media,
                                         const PlaySourcePreferences& preferences);

}  // namespace murmel
