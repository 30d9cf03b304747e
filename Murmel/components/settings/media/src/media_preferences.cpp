/*
 * Loads the media settings from the plain preference store into one record, decides from it how a
 * video plays, and writes changes back one key at a time. The provider builds the notifier over
 * that store, and the notifier reads the record once, at construction. After that each setter goes
 * through set(), which publishes a changed copy and then stores the one value, so the state in
 * memory leads and the store follows.
 */
#include "murmel/settings/media_preferences.h"

#include <fmt/format.h>

#include "murmel/preferences/preferences_provider.h"

namespace murmel {

MediaPreferences MediaPreferences::read(const ulo::Preferences& plain) {
  // The fresh record supplies each fallback, so the defaults are kept in one place, the member
  // initialisers.
  MediaPreferences p;
  p.bestMediaQuality = plain.getInt("bestMediaQuality", p.bestMediaQuality);
  p.cropImage = plain.getBool("cropImage", p.cropImage);
  p.autoplayGifs = plain.getInt("autoplayMedia", p.autoplayGifs);
  p.autoplayVideos = plain.getInt("autoplayVideos", p.autoplayVideos);
  p.playSource = plain.getInt("playSource", p.playSource);
  p.playM3u8Minutes = plain.getInt("playM3u8Minutes", p.playM3u8Minutes);
  p.startVideoPlaybackMuted = plain.getBool("startVideoPlaybackMuted", p.startVideoPlaybackMuted);
  p.hidePossiblySensitive = plain.getBool("hidePossiblySensitive", p.hidePossiblySensitive);
  p.openLinksExternally = plain.getBool("openLinksExternally", p.openLinksExternally);
  p.showDownloadDialog = plain.getBool("showDownloadDialog", p.showDownloadDialog);
  p.downloadPathData = plain.getString("downloadPathData", p.downloadPathData);
  return p;
}

bool MediaPreferences::playsStreamingPlaylist(std::optional<double> durationSeconds) const {
  switch (playSource) {
    case 0:
      // An unknown length counts as long. With a limit of 3 the bound is 180 seconds: 179 plays
      // the file, 180 the playlist. The cast comes before the multiplication, so a huge stored
      // limit cannot overflow the integer type.
      return !durationSeconds || *durationSeconds >= static_cast<double>(playM3u8Minutes) * 60;
    case 1:
      return true;
    // Mode 2 and any number without a mode of its own play the single file.
    default:
      return false;
  }
}

std::string MediaPreferences::toString() const {
  return fmt::format(
      "MediaPreferences(bestMediaQuality: {}, cropImage: {}, autoplayGifs: {}, autoplayVideos: {}, playSource: {}, "
      "playM3u8Minutes: {}, startVideoPlaybackMuted: {}, hidePossiblySensitive: {}, openLinksExternally: {}, "
      "showDownloadDialog: {}, downloadPathData: {})",
      bestMediaQuality, cropImage, autoplayGifs, autoplayVideos, playSource, playM3u8Minutes,
      startVideoPlaybackMuted, hidePossiblySensitive, openLinksExternally, showDownloadDialog, downloadPathData);
}

// The base is initialised before preferences_, so the record is read from the parameter before it
// is moved away.
MediaPreferencesNotifier::MediaPreferencesNotifier(ulo::Preferences preferences)
    : StateNotifier(MediaPreferences::read(preferences)), preferences_(std::move(preferences)) {}

// T is deduced from both the field and the value, so the two types must agree exactly. The else
// branch below stores integers; a setter for downloadPathData would need a branch for text.
template <typename T>
void MediaPreferencesNotifier::set(T MediaPreferences::*field, const char* key, T value) {
  MediaPreferences next = state();
  next.*field = value;
  setState(std::move(next));
  if constexpr (std::is_same_v<T, bool>) {
    (void)preferences_.setBool(key, value);
  } else {
    (void)preferences_.setInt(key, value);
  }
}

void MediaPreferencesNotifier::setCropImage(bool value) { set(&MediaPreferences::cropImage, "cropImage", value); }
void MediaPreferencesNotifier::setAutoplayVideos(std::int64_t value) {
  set(&MediaPreferences::autoplayVideos, "autoplayVideos", value);
}
void MediaPreferencesNotifier::setPlaySource(std::int64_t value) {
  set(&MediaPreferences::playSource, "playSource", value);
}
// The limit is not range-checked: at 0 or below, the automatic mode picks the playlist for every
// length from 0 up.
void MediaPreferencesNotifier::setPlayM3u8Minutes(std::int64_t value) {
  set(&MediaPreferences::playM3u8Minutes, "playM3u8Minutes", value);
}
void MediaPreferencesNotifier::setStartVideoPlaybackMuted(bool value) {
  set(&MediaPreferences::startVideoPlaybackMuted, "startVideoPlaybackMuted", value);
}
void MediaPreferencesNotifier::setHidePossiblySensitive(bool value) {
  set(&MediaPreferences::hidePossiblySensitive, "hidePossiblySensitive", value);
}
void MediaPreferencesNotifier::setOpenLinksExternally(bool value) {
  set(&MediaPreferences::openLinksExternally, "openLinksExternally", value);
}

const state::StateNotifierProvider<MediaPreferencesNotifier> mediaPreferencesProvider(
    [](state::Ref& ref) {
      return std::make_unique<MediaPreferencesNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    },
    {.name = "MediaPreferencesProvider"});

}  // namespace murmel

// Equal records print the same text and so hash alike, as operator== requires. A field missing
// from toString() would only cause more collisions.
std::size_t std::hash<murmel::MediaPreferences>::operator()(const murmel::MediaPreferences& p) const noexcept {
  return std::hash<std::string>{}(p.toString());
}
