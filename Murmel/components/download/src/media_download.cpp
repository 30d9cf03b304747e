/*
 * Connects the download action of a tweet to downloadMedia. The override reads the services from
 * their provider, adds a way to show messages, turns the tapped media into a DownloadableMedia and
 * starts the task without waiting for it. The provider supplies the folders, the save dialog and,
 * where they are available, the queue's workers and the database.
 */
#include "murmel/download/media_download.h"

#include <glib.h>

#include "murmel/async/task.h"
#include "murmel/download/download_page.h"
#include "murmel/services/message_service.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/download_setup.h"
#include "murmel/tweet/tweet_delegates.h"

namespace murmel {

namespace fs = std::filesystem;

DownloadableMedia downloadableOf(const data::MediaData& media) {
  DownloadableMedia out;
  out.bestUrl = media.bestUrl();
  // Media without video data keeps the default kind and has no duration or preview.
  if (const data::VideoMediaData* video = media.video()) {
    out.kind = video->type == data::MediaType::gif ? DownloadableMedia::Kind::animatedGif : DownloadableMedia::Kind::video;
    out.duration = video->duration;
    out.previewImage = video->thumbnail.bestUrl();
  }
  return out;
}

const state::Provider<MediaDownloadServices> mediaDownloadServicesProvider([](state::Ref&) {
  MediaDownloadServices services;
  services.print = [](const std::string& line) { g_print("%s\n", line.c_str()); };
  services.chooseSavePath = [](std::string suggested) {
    // GLib returns null when no download folder is configured; the dialog then gets an empty path.
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return chooseSavePathNatively(std::move(suggested), downloads != nullptr ? fs::path(downloads) : fs::path());
  };
  services.temporaryFolder = g_get_tmp_dir();
  services.downloadFolder = DownloadGlobals::downloadFolder();
  // The data folder (0700): the fetched file waits there for the save dialog, out of others' reach.
  services.dataFolder = services.downloadFolder.parent_path();
  // Before the queue is initialized, workers keeps its default value.
  if (DownloadQueue::instance().initialized()) services.workers = &DownloadQueue::instance().workers();
  if (const auto& database = appGlobals().localDatabase()) services.database = *database;
  return services;
});

state::Override downloadMediaOverride() {
  return tweet::downloadMediaProvider.overrideWithValue([](tweet::ViewRef ref, const data::MediaData& media) {
    MediaDownloadServices services = ref.read(mediaDownloadServicesProvider);
    const std::shared_ptr<MessageService> messages = ref.read(messageServiceProvider);
    services.showText = [messages](const std::string& text) { (void)messages->showText(text); };
    // The task outlives this call, so the callback holds the message service itself. An exception
    // from the task ends here as a message.
    async::start(downloadMedia(std::move(services), downloadableOf(media)), [messages](async::Outcome<void> outcome) {
      if (!outcome.ok()) (void)messages->showText("The download failed");
    });
  });
}

}  // namespace murmel
