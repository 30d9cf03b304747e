// Master playlists and MP4 variants into qualities, the start source by preference, and the autoplay
// rule.

#include <gtest/gtest.h>

#include "murmel/video_player/media_preferences.h"
#include "murmel/video_player/stream_sources.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;

// The tests feed fixed playlist text, variant lists and preference values to the stream-source
// functions and compare the qualities, addresses and decisions that come back; nothing is fetched.
// These hosts also matter as input: a playlist entry such as "/first.m3u8" becomes an address on
// the second host.
const MediaHosts kHosts{"https://x.com", "https://video.twimg.com"};
const std::string kMaster = "https://video.twimg.com/ext_tw_video/1/pu/pl/abc.m3u8?tag=12";

// Flattens the qualities to their names, so that one comparison checks both their order and their
// count.
std::vector<std::string> names(const std::vector<Quality>& qualities) {
  std::vector<std::string> out;
  for (const auto& q : qualities) out.push_back(q.name());
  return out;
}

TEST(Quality, SortKeyIsTheWidthOrTheDigits) {
  struct Case {
    std::string name;
    std::optional<long long> key;
  };
  // The number must lead the name: "1280x720" gives 1280 and "720p" gives 720, while "x720" has
  // digits but none at the front and so has no key.
  for (const auto& c : std::vector<Case>{{"1280x720", 1280},
                                         {"480x270", 480},
                                         {"720p", 720},
                                         {"Auto", std::nullopt},
                                         {"x720", std::nullopt},
                                         {"", std::nullopt}}) {
    EXPECT_EQ(Quality("u", c.name, {}).quality(), c.key) << c.name;
  }
  // A quality without a key compares equal to one with a key. Since "640x360" is still less than
  // "1280x720", this equality is not transitive, and a list that mixes "Auto" with sizes has no
  // well-defined order under compareTo alone.
  EXPECT_EQ(Quality("u", "Auto", {}).compareTo(Quality("u", "1280x720", {})), 0);
  EXPECT_LT(Quality("u", "640x360", {}).compareTo(Quality("u", "1280x720", {})), 0);
}

TEST(MasterPlaylist, QualitiesWidestFirstThenAuto) {
  // The widths come as 640, 1280, 480, so the expected order needs a real sort. The middle entry
  // ends its lines with CRLF, and the quoted CODECS values contain commas, neither of which may
  // leak into a name or an address.
  const std::string playlist =
      "#EXTM3U\n#EXT-X-INDEPENDENT-SEGMENTS\n"
      "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=256000,BANDWIDTH=300000,RESOLUTION=640x360,CODECS=\"mp4a.40.2,avc1.4d001e\"\n"
      "/ext_tw_video/1/pu/pl/640x360/a.m3u8\n"
      "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=2176000,BANDWIDTH=2800000,RESOLUTION=1280x720,CODECS=\"mp4a.40.2,avc1.640020\"\r\n"
      "/ext_tw_video/1/pu/pl/1280x720/b.m3u8\r\n"
      "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=100000,BANDWIDTH=120000,RESOLUTION=480x270,CODECS=\"mp4a.40.2,avc1.4d0015\"\n"
      "/ext_tw_video/1/pu/pl/480x270/c.m3u8\n";
  const auto headers = streamRequestHeaders(kHosts);
  const auto qualities = fromM3u8Playlist(playlist, kMaster, kHosts, headers);
  EXPECT_EQ(names(qualities), (std::vector<std::string>{"1280x720", "640x360", "480x270", "Auto"}));
  EXPECT_EQ(qualities[0].url(), "https://video.twimg.com/ext_tw_video/1/pu/pl/1280x720/b.m3u8");
  // "Auto" keeps the address of the master playlist itself and comes last, after the sorted sizes.
  EXPECT_EQ(qualities.back().url(), kMaster);
  EXPECT_EQ(qualities[0].headers(), headers);
}

TEST(MasterPlaylist, ARepeatedResolutionKeepsItsPlaceAndTakesTheLaterAddress) {
  // The two entries share one name, so they collapse into one quality with the second address.
  const std::string playlist =
      "#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=640x360\n/first.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=2,RESOLUTION=640x360\n/second.m3u8\n";
  const auto qualities = fromM3u8Playlist(playlist, kMaster, kHosts, {});
  ASSERT_EQ(names(qualities), (std::vector<std::string>{"640x360", "Auto"}));
  EXPECT_EQ(qualities[0].url(), "https://video.twimg.com/second.m3u8");
}

TEST(MasterPlaylist, TextWithoutStreamsGivesOnlyAuto) {
  // A stream entry without RESOLUTION has no name to list and is dropped. The last text needs its
  // explicit length of 3, because a string built from the bare literal would stop at the leading
  // NUL and repeat the empty case.
  for (const std::string& text : std::vector<std::string>{"", "<html>Not found</html>", "#EXTM3U\n#EXT-X-VERSION:3\n",
                                 "#EXT-X-STREAM-INF:BANDWIDTH=5\n/nosize.m3u8\n", std::string("\0\xff\n", 3)}) {
    const auto qualities = fromM3u8Playlist(text, kMaster, kHosts, {});
    ASSERT_EQ(names(qualities), (std::vector<std::string>{"Auto"})) << text;
    EXPECT_EQ(qualities[0].url(), kMaster);
  }
}

TEST(Mp4Variants, AutoFirstThenTheNamedVariantsInOrder) {
  VideoMedia media;
  // The .m3u8 variant yields no quality. The other two keep the given order, 480 before 1280,
  // unlike the widest-first order of a master playlist.
  media.variants = {"https://video.twimg.com/v/1/vid/avc1/480x270/a.mp4?tag=12",
                    "https://video.twimg.com/v/1/vid/avc1/1280x720/b.mp4?tag=12",
                    "https://video.twimg.com/v/1/pl/c.m3u8?tag=12"};
  media.bestUrl = media.variants[1];
  const auto qualities = fromNotM3u8PlaylistUrl(media.bestUrl, media, {});
  EXPECT_EQ(names(qualities), (std::vector<std::string>{"Auto", "480x270", "1280x720"}));
  EXPECT_EQ(qualities[0].url(), media.bestUrl);

  // This address has no size segment in its path, so the variant adds nothing beside "Auto". Being
  // the start address is not the reason: above, the 1280x720 variant is the start address too and
  // is still listed.
  VideoMedia gif;
  gif.variants = {"https://video.twimg.com/tweet_video/abc.mp4"};
  EXPECT_EQ(names(fromNotM3u8PlaylistUrl(gif.variants[0], gif, {})), (std::vector<std::string>{"Auto"}));
}

TEST(StreamSources, ExtensionOfTheLastPathSegment) {
  struct Case {
    std::string url;
    std::string extension;
  };
  // Query and fragment are cut off before the dot is sought, and dots in a directory or in the
  // host do not count.
  for (const auto& c : std::vector<Case>{{kMaster, ".m3u8"},
                                         {"https://video.twimg.com/a/b.mp4?x=1.m3u8", ".mp4"},
                                         {"https://video.twimg.com/a.b/noext", ""},
                                         {"https://video.twimg.com", ""},
                                         {"", ""},
                                         {"/local/clip.mp4#t=3", ".mp4"}}) {
    EXPECT_EQ(extensionOf(c.url), c.extension) << c.url;
  }
}

TEST(StreamSources, StartSourceByPreference) {
  VideoMedia media;
  media.bestUrl = "best.mp4";
  struct Case {
    int playSource;
    std::optional<std::chrono::milliseconds> duration;
    std::string expected;
  };
  // With preference 0 the limit is three minutes: 179'000 ms takes the best file, while exactly
  // 180'000 ms or an unknown length takes the list. Preferences 1 and 2 ignore the length, and the
  // unlisted value 7 behaves like 2.
  for (const auto& c : std::vector<Case>{{0, 179'000ms, "best.mp4"},
                                         {0, 180'000ms, "list.m3u8"},
                                         {0, std::nullopt, "list.m3u8"},
                                         {1, 10'000ms, "list.m3u8"},
                                         {2, 10'000'000ms, "best.mp4"},
                                         {7, std::nullopt, "best.mp4"}}) {
    media.duration = c.duration;
    EXPECT_EQ(chooseStartUrl("list.m3u8", media, {c.playSource, 3}), c.expected)
        << c.playSource << " " << (c.duration ? c.duration->count() : -1);
  }
}

TEST(Autoplay, AlwaysOnWifiOnlyOrNever) {
  using C = ConnectivityResult;
  // Setting 0 permits autoplay even with no connection. Setting 1 accepts wifi but refuses
  // ethernet, and the out-of-range -1 is refused like 2.
  EXPECT_TRUE(autoplayAllowed(0, C::none));
  EXPECT_TRUE(autoplayAllowed(1, C::wifi));
  EXPECT_FALSE(autoplayAllowed(1, C::ethernet));
  EXPECT_FALSE(autoplayAllowed(1, C::none));
  EXPECT_FALSE(autoplayAllowed(2, C::wifi));
  EXPECT_FALSE(autoplayAllowed(-1, C::wifi));
}

}  // namespace
}  // namespace murmel
