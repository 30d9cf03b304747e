/*
 * Turns a media record into the addresses and named qualities a player can open. videoMediaFrom
 * fills a VideoMedia, from which lastM3u8Variant picks a playlist address and chooseStartUrl
 * settles between that and bestUrl. A fetched playlist goes through fromM3u8Playlist, a plain
 * address through fromNotM3u8PlaylistUrl; both give a list with an "Auto" entry. MediaHosts
 * supplies the request headers and completes playlist paths that name no host.
 */
#include "murmel/video_player/stream_sources.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "murmel/ascii/ascii.h"
#include "murmel/data/media_data.h"

namespace murmel {

VideoMedia videoMediaFrom(const data::VideoMediaData& record) {
  VideoMedia media;
  media.type = record.type == data::MediaType::gif ? VideoMedia::Type::animatedGif : VideoMedia::Type::video;
  media.bestUrl = record.bestUrl();
  media.id = media.bestUrl;  // the record has no id; its address names it
  media.duration = record.duration;
  media.variants = record.variants;
  media.thumbnail = record.thumbnail.appropriateUrl();
  media.aspectRatio = record.aspectRatioDouble;
  return media;
}

// Searches from the back, so with several playlist variants the last one wins. The mark may stand
// anywhere in the address, also before a query. An empty string means there is none.
std::string lastM3u8Variant(const VideoMedia& media) {
  for (auto it = media.variants.rbegin(); it != media.variants.rend(); ++it) {
    if (it->find(".m3u8") != std::string::npos) return *it;
  }
  return {};
}

// The number a quality is ranked by: "1280x720" gives 1280, the part before the x, and "720p"
// gives 720. "Auto" has no digits and gives nothing, as does a name whose part before the x is not
// purely digits.
std::optional<long long> Quality::quality() const {
  std::string digits;
  const auto x = name_.find('x');
  if (x != std::string::npos) {
    digits = name_.substr(0, x);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return ascii::isDigit(c); })) {
      return std::nullopt;
    }
  } else {
    for (char c : name_) {
      if (ascii::isDigit(c)) digits.push_back(c);
    }
  }
  // Eighteen digits always fit a long long, so std::stoll cannot throw here.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  return std::stoll(digits);
}

// Without a number on either side the two count as equal, so a sort is only sound over names that
// all have one.
int Quality::compareTo(const Quality& other) const {
  const auto a = quality();
  const auto b = other.quality();
  if (!a || !b) return 0;
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

MediaHosts mediaHostsFromEnvironment() {
  const char* pointed = std::getenv("MURMEL_SERVICE_URL");
  if (pointed == nullptr || *pointed == '\0') return {};
  std::string origin = pointed;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Both origins carry no trailing slash, since callers add their own: "host//" becomes "host",
  // and the Referer is then "host/".
  return {origin, origin};
}

http::Headers streamRequestHeaders(const MediaHosts& hosts) {
  http::Headers headers;
  headers.add("Referer", hosts.webOrigin + "/");
  headers.add("origin", hosts.webOrigin);
  headers.add("x-requested-with", hosts.webOrigin);
  headers.add("Sec-Fetch-Mode", "cors");
  headers.add("Sec-Fetch-Site", "cross-site");
  headers.add("User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:109.0) Gecko/20100101 Firefox/116.0");
  return headers;
}

// Gives the extension with its dot: "/v/clip.mp4?tag=1.2" gives ".mp4", "/v/clip" an empty string.
std::string extensionOf(std::string_view url) {
  std::string_view path = url;
  if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
    path.remove_prefix(scheme + 3);
    const auto slash = path.find('/');
    // The host is cut off as well, or its last dot would pass for an extension; an address of a
    // host alone leaves nothing.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
  }
  // npos is the largest value, so min picks whichever mark comes first and keeps the whole path
  // when neither is there.
  path = path.substr(0, std::min(path.find('?'), path.find('#')));
  const auto slash = path.rfind('/');
  const std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = segment.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(segment.substr(dot));
}

std::vector<Quality> fromM3u8Playlist(std::string_view playlist, const std::string& masterUrl,
                                      const MediaHosts& hosts, const http::Headers& headers) {
  // One line after the stream entry names the stream's own playlist.
  static const std::regex entry(R"(#EXT-X-STREAM-INF:(?:.*,RESOLUTION=(\d+x\d+))?,?(.*)\r?\n(.*))",
                                std::regex::icase | std::regex::ECMAScript | std::regex::multiline);
  std::vector<std::pair<std::string, std::string>> ordered;  // resolution -> address, first place kept
  const std::string text(playlist);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
    const std::string resolution = (*it)[1].str();
    std::string path = (*it)[3].str();
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (resolution.empty() || path.empty()) continue;  // a stream without a size has no name to offer
    // A prefix test: an address starting with "http" stays as it is, while a path like
    // "/a/720.m3u8" gets the video origin in front.
    const std::string address = path.rfind("http", 0) == 0 ? path : hosts.videoOrigin + path;
    auto found = std::find_if(ordered.begin(), ordered.end(), [&](const auto& e) { return e.first == resolution; });
    if (found != ordered.end()) {
      found->second = address;
    } else {
      ordered.emplace_back(resolution, address);
    }
  }
  std::vector<Quality> qualities;
  for (const auto& [name, address] : ordered) qualities.emplace_back(address, name, headers);
  // Widest first; streams of equal width, such as 720x1280 and 720x720, stay in playlist order.
  std::stable_sort(qualities.begin(), qualities.end(),
                   [](const Quality& a, const Quality& b) { return a.compareTo(b) > 0; });
  // Added after the sort because "Auto" has no number: it would compare equal to every size and
  // upset the order.
  qualities.emplace_back(masterUrl, "Auto", headers);
  return qualities;
}

// The start address comes first as "Auto". A variant is named by the size in its path, "/640x360/"
// giving "640x360"; playlists and variants without such a part are left out, and the order of the
// variants is kept.
std::vector<Quality> fromNotM3u8PlaylistUrl(const std::string& startUrl, const VideoMedia& media,
                                            const http::Headers& headers) {
  static const std::regex resolution(R"(/(\d+)x(\d+)/)", std::regex::icase);
  std::vector<Quality> qualities{Quality(startUrl, "Auto", headers)};
  for (const auto& variant : media.variants) {
    if (variant.find(".m3u8") != std::string::npos) continue;
    std::smatch match;
    if (std::regex_search(variant, match, resolution)) {
      qualities.emplace_back(variant, match[1].str() + "x" + match[2].str(), headers);
    }
  }
  return qualities;
}

std::string chooseStartUrl(const std::string& m3u8Url, const VideoMedia& media,
                           const PlaySourcePreferences& preferences) {
  switch (preferences.playSource) {
    case 1:
      return m3u8Url;
    case 2:
      return media.bestUrl;
    case 0:
      if (!media.duration) return m3u8Url;
      // The limit itself belongs to the playlist: with playM3u8Minutes at 5, a video of 4:59
      // starts from bestUrl and one of 5:00 from m3u8Url. An unknown length takes the playlist
      // too.
      return *media.duration < std::chrono::minutes(preferences.playM3u8Minutes) ? media.bestUrl : m3u8Url;
    default:
      return media.bestUrl;
  }
}

}  // namespace murmel
