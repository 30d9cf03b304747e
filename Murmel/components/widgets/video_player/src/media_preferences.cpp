/*
 * Derives the player's playback preferences from the stored media settings, and turns an autoplay
 * preference into a yes or no for the current connection.
 */
#include "murmel/video_player/media_preferences.h"

#include <algorithm>
#include <limits>

#include "murmel/settings/media_preferences.h"

namespace murmel {
namespace {

// Out-of-range stored values keep their meaning ("never") instead of wrapping round.
int narrow(std::int64_t value) {
  // A plain cast would commonly turn 4294967296 into 0, which autoplayAllowed() reads as yes;
  // clamping gives 2147483647, which it reads as no.
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

const state::Provider<MediaPlaybackPreferences> mediaPlaybackPreferencesProvider(
    [](state::Ref& ref) {
      const MediaPreferences& media = ref.watch(mediaPreferencesProvider);
      return MediaPlaybackPreferences{narrow(media.autoplayGifs), narrow(media.autoplayVideos),
                                      narrow(media.playSource), narrow(media.playM3u8Minutes),
                                      media.startVideoPlaybackMuted};
    },
    {.name = "MediaPlaybackPreferencesProvider"});

// Any value other than 0 and 1, negative ones included, refuses autoplay.
bool autoplayAllowed(int preference, ConnectivityResult connection) {
  if (preference == 0) return true;
  if (preference == 1) return connection == ConnectivityResult::wifi;
  return false;
}

}  // namespace murmel
