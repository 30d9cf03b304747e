#pragma once
// The "Download" of a tweet's picture, video or GIF in the program (the media actions sheet, the gallery's
// button, a picture's context menu): pictures and videos of up to two minutes are fetched into the data
// folder and saved where the save dialog says; longer videos are queued on the download page.

#include "murmel/download/download_manager.h"
#include "murmel/data/media_data.h"
#include "murmel/state/providers.h"

namespace murmel {

// What the download needs of `media`.
[[nodiscard]] DownloadableMedia downloadableOf(const data::MediaData& media);

// The program's: the data and downloads folders, the download workers, the database, the desktop's save
// dialog. Tests override it.
extern const state::Provider<MediaDownloadServices> mediaDownloadServicesProvider;

// Sets the tweet delegates' download to downloadMedia with the services above and the caller's message
// bar; a download that fails says so there.
[[nodiscard]] state::Override downloadMediaOverride();

}  // namespace murmel
