#pragma once
// The part of the media settings (murmel/settings/media_preferences.h) that playback reads.

#include "murmel/services/connectivity.h"
#include "murmel/state/providers.h"

namespace murmel {

struct MediaPlaybackPreferences {
  int autoplayGifs = 1;    // "autoplayMedia": 0 always, 1 on Wi-Fi only, else never
  int autoplayVideos = 2;  // "autoplayVideos"
  int playSource = 0;      // "playSource": 0 automatic, 1 fast (HLS), 2 slow (MP4)
  int playM3u8Minutes = 3;                // "playM3u8Minutes"
  bool startVideoPlaybackMuted = false;   // "startVideoPlaybackMuted"
  bool operator==(const MediaPlaybackPreferences&) const = default;
};

// Follows the media settings record.
extern const state::Provider<MediaPlaybackPreferences> mediaPlaybackPreferencesProvider;

// Whether media starts by itself under an autoplay preference value and the current connection.
[[nodiscard]] bool autoplayAllowed(int preference, ConnectivityResult connection);

}  // namespace murmel
