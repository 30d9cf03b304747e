#pragma once
// The media settings of the whole application (not per account), under plain keys of the preference
// store: image framing, when GIFs and videos start by themselves, how videos play, sound, covering
// sensitive media and where links open.
//
// A missing key, or a value of another type (the store logs the key), reads as the field's default.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel {

struct MediaPreferences {
  std::int64_t bestMediaQuality = 0;      // "bestMediaQuality"
  bool cropImage = false;                 // "cropImage": a single image framed at 16:9
  std::int64_t autoplayGifs = 1;          // "autoplayMedia" (the key differs): 0 always, 1 Wi-Fi only, else never
  std::int64_t autoplayVideos = 2;        // "autoplayVideos", the same rule
  std::int64_t playSource = 0;            // "playSource": 0 automatic, 1 fast (playlist), 2 slow (file)
  std::int64_t playM3u8Minutes = 3;       // "playM3u8Minutes": the automatic mode's limit
  bool startVideoPlaybackMuted = false;   // "startVideoPlaybackMuted"
  bool hidePossiblySensitive = true;      // "hidePossiblySensitive"
  bool openLinksExternally = true;        // "openLinksExternally"
  bool showDownloadDialog = false;        // "showDownloadDialog"
  std::string downloadPathData;           // "downloadPathData"

  [[nodiscard]] static MediaPreferences read(const ulo::Preferences& plain);

  // Whether a video of `durationSeconds` (none: unknown) plays from its streaming playlist rather than
  // its best single file, by the playback mode.
  [[nodiscard]] bool playsStreamingPlaylist(std::optional<double> durationSeconds) const;

  bool operator==(const MediaPreferences&) const = default;
  // "MediaPreferences(bestMediaQuality: 0, cropImage: false, ...)"
  [[nodiscard]] std::string toString() const;
};

class MediaPreferencesNotifier : public state::StateNotifier<MediaPreferences> {
 public:
  explicit MediaPreferencesNotifier(ulo::Preferences preferences);

  // Each publishes the changed record, then writes its key without waiting.
  void setCropImage(bool value);
  void setAutoplayVideos(std::int64_t value);
  void setPlaySource(std::int64_t value);
  void setPlayM3u8Minutes(std::int64_t value);
  void setStartVideoPlaybackMuted(bool value);
  void setHidePossiblySensitive(bool value);
  void setOpenLinksExternally(bool value);

 private:
  template <typename T>
  void set(T MediaPreferences::*field, const char* key, T value);

  ulo::Preferences preferences_;
};

// "MediaPreferencesProvider": lives for the process.
extern const state::StateNotifierProvider<MediaPreferencesNotifier> mediaPreferencesProvider;

}  // namespace murmel

template <>
struct std::hash<murmel::MediaPreferences> {
  std::size_t operator()(const murmel::MediaPreferences& p) const noexcept;
};
