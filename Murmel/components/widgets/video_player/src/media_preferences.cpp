#include "murmel/video_player/media_preferences.h"

#include "murmel/preferences/preferences_provider.h"

namespace murmel {
namespace {

template <typename T, typename Get>
T readOr(Get get, T fallback) {
  try {
    return static_cast<T>(get().value_or(fallback));
  } catch (const std::exception&) {
    return fallback;  // a value of another type under the key
  }
}

}  // namespace

const state::Provider<MediaPlaybackPreferences> mediaPlaybackPreferencesProvider(
    [](state::Ref& ref) {
      MediaPlaybackPreferences p;
      const auto& store = ref.watch(sharedPreferencesProvider);
      if (!store) return p;
      p.autoplayGifs = readOr<int>([&] { return store->getInt("autoplayMedia"); }, p.autoplayGifs);
      p.autoplayVideos = readOr<int>([&] { return store->getInt("autoplayVideos"); }, p.autoplayVideos);
      p.playSource = readOr<int>([&] { return store->getInt("playSource"); }, p.playSource);
      p.playM3u8Minutes = readOr<int>([&] { return store->getInt("playM3u8Minutes"); }, p.playM3u8Minutes);
      p.startVideoPlaybackMuted =
          readOr<bool>([&] { return store->getBool("startVideoPlaybackMuted"); }, p.startVideoPlaybackMuted);
      return p;
    },
    {.name = "MediaPlaybackPreferencesProvider"});

bool autoplayAllowed(int preference, ConnectivityResult connection) {
  if (preference == 0) return true;
  if (preference == 1) return connection == ConnectivityResult::wifi;
  return false;
}

}  // namespace murmel
