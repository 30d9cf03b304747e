/*
 * Checks the media settings from stored JSON to record and back. Reading is tested with an empty
 * store, with a value under each key, and with values of the wrong type. The playback choice needs
 * no store and runs on bare records. The setter case changes settings through the notifier,
 * compares the provider's record with the raw store, and finally reads a new record from that
 * store to show that both sides agree.
 */
#include "murmel/settings/media_preferences.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"

namespace murmel {
namespace {

using test::SettingsFixture;

// Returns a copy, because the fixture and the container that holds the record are gone when the
// function ends.
MediaPreferences readMedia(std::string_view json) {
  SettingsFixture f(json);
  return f.container->read(mediaPreferencesProvider);
}

TEST(MediaPreferences, StoredFormReadsIntoTheRecord) {
  const MediaPreferences defaults = readMedia("{}");
  // This ties an empty store to the member initialisers; the literals below pin the initialisers
  // themselves, so a changed default fails here too.
  EXPECT_EQ(defaults, MediaPreferences{});
  EXPECT_EQ(defaults.bestMediaQuality, 0);
  EXPECT_FALSE(defaults.cropImage);
  EXPECT_EQ(defaults.autoplayGifs, 1);
  EXPECT_EQ(defaults.autoplayVideos, 2);
  EXPECT_EQ(defaults.playSource, 0);
  EXPECT_EQ(defaults.playM3u8Minutes, 3);
  EXPECT_FALSE(defaults.startVideoPlaybackMuted);
  EXPECT_TRUE(defaults.hidePossiblySensitive);
  EXPECT_TRUE(defaults.openLinksExternally);
  EXPECT_FALSE(defaults.showDownloadDialog);
  EXPECT_EQ(defaults.downloadPathData, "");

  // Both "autoplayMedia" and "autoplayGifs" are present with different values, to prove which key
  // feeds the field. The 5 also shows that a number outside the named choices is kept as stored,
  // not clamped.
  const MediaPreferences stored = readMedia(R"({
    "bestMediaQuality": 1, "cropImage": true, "autoplayMedia": 5, "autoplayGifs": 0, "autoplayVideos": 0,
    "playSource": 2, "playM3u8Minutes": 10, "startVideoPlaybackMuted": true, "hidePossiblySensitive": false,
    "openLinksExternally": false, "showDownloadDialog": true, "downloadPathData": "/tmp/x"})");
  EXPECT_EQ(stored.bestMediaQuality, 1);
  EXPECT_TRUE(stored.cropImage);
  EXPECT_EQ(stored.autoplayGifs, 5);  // from "autoplayMedia"
  EXPECT_EQ(stored.autoplayVideos, 0);
  EXPECT_EQ(stored.playSource, 2);
  EXPECT_EQ(stored.playM3u8Minutes, 10);
  EXPECT_TRUE(stored.startVideoPlaybackMuted);
  EXPECT_FALSE(stored.hidePossiblySensitive);
  EXPECT_FALSE(stored.openLinksExternally);
  EXPECT_TRUE(stored.showDownloadDialog);
  EXPECT_EQ(stored.downloadPathData, "/tmp/x");

  // Nothing is converted: 1.5 is not rounded to a mode, the text "3" is not parsed as minutes, and
  // a list holding true is not a bool. Each field keeps its default.
  EXPECT_EQ(readMedia(R"({"cropImage": "yes", "playSource": 1.5, "playM3u8Minutes": "3", "downloadPathData": 7,
                     "openLinksExternally": [true]})"),
            MediaPreferences{});
}

TEST(MediaPreferences, PlaybackModeChoosesThePlaylistOrTheFile) {
  struct Case {
    std::int64_t source, minutes;
    std::optional<double> duration;
    bool playlist;
  };
  // With a limit of 3 minutes the bound is 180 seconds, so 120 gives the file and exactly 180 the
  // playlist. A limit of 0 lets even 1 second through. Modes 1 and 2 ignore the length, and the
  // unlisted mode 7 acts like 2, even with the length unknown.
  for (const Case& c : std::vector<Case>{{0, 3, 120, false},
                                         {0, 3, 180, true},
                                         {0, 3, 600, true},
                                         {0, 3, std::nullopt, true},
                                         {0, 0, 1, true},
                                         {1, 3, 10, true},
                                         {2, 3, 600, false},
                                         {7, 3, std::nullopt, false}}) {
    MediaPreferences p;
    p.playSource = c.source;
    p.playM3u8Minutes = c.minutes;
    EXPECT_EQ(p.playsStreamingPlaylist(c.duration), c.playlist) << c.source << " " << c.minutes;
  }
}

TEST(MediaPreferences, SettersPublishThenStoreOnlyTheirKey) {
  SettingsFixture f;
  auto& notifier = f.container->read(mediaPreferencesProvider.notifier());
  notifier.setPlayM3u8Minutes(10);
  EXPECT_EQ(f.container->read(mediaPreferencesProvider).playM3u8Minutes, 10);
  EXPECT_EQ(f.store->getInt("playM3u8Minutes"), 10);
  // Only the changed key may be written; a setter that saved the whole record would turn untouched
  // defaults into stored values.
  EXPECT_FALSE(f.store->contains("autoplayVideos"));
  notifier.setCropImage(true);
  notifier.setAutoplayVideos(0);
  notifier.setPlaySource(1);
  notifier.setStartVideoPlaybackMuted(true);
  notifier.setHidePossiblySensitive(false);
  notifier.setOpenLinksExternally(false);
  // Taken after the last setter, so it holds the sum of the changes: each one started from the
  // current record and kept the earlier ones.
  const MediaPreferences& p = f.container->read(mediaPreferencesProvider);
  EXPECT_TRUE(p.cropImage && p.startVideoPlaybackMuted);
  EXPECT_EQ(p.autoplayVideos, 0);
  EXPECT_EQ(p.playSource, 1);
  EXPECT_FALSE(p.hidePossiblySensitive || p.openLinksExternally);
  EXPECT_EQ(f.store->getBool("cropImage"), true);
  EXPECT_EQ(f.store->getInt("autoplayVideos"), 0);
  EXPECT_EQ(f.store->getInt("playSource"), 1);
  EXPECT_EQ(f.store->getBool("startVideoPlaybackMuted"), true);
  EXPECT_EQ(f.store->getBool("hidePossiblySensitive"), false);
  EXPECT_EQ(f.store->getBool("openLinksExternally"), false);
  // A fresh record reads what the setters stored.
  EXPECT_EQ(MediaPreferences::read(f.container->read(preferencesProvider(std::nullopt))), p);
  EXPECT_EQ(mediaPreferencesProvider.name(), "MediaPreferencesProvider");
}

}  // namespace
}  // namespace murmel
