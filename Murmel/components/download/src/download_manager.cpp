/*
 * Splits a medium's download by length. A photo, or a video within kDirectVideoLimit, is fetched
 * at once into the data folder, offered to the save dialog and copied to the chosen place; a
 * longer video only becomes a database record, which the download page later runs. Both ways take
 * the name from the address, make it plain and number it past names in use. The direct way is a
 * coroutine that waits in turn for the transfer, the dialog and the copy.
 */
#include "murmel/download/download_manager.h"

#include "murmel/async/promise.h"
#include "murmel/download/download_task.h"
#include "murmel/download/file_names.h"
#include "murmel/download/private_files.h"
#include "murmel/l10n/s.h"

namespace murmel {

namespace fs = std::filesystem;

objectdb::Watch DownloadDBManager::getDBDownloadFiles(std::function<void(std::vector<db::Download>)> listener) const {
  return database_.downloads().where().watch(std::move(listener));
}

QueueResult queueLongVideo(const db::LocalDatabase& database, const DownloadableMedia& media,
                           const fs::path& downloadFolder, objectdb::DateTime now) {
  auto downloads = database.downloads();
  // The address alone marks a duplicate: a video already recorded, finished or not, gets no second
  // record.
  if (downloads.where().equalTo(2, media.bestUrl).findFirst()) return QueueResult::alreadyQueued;
  const std::string base = safeFileName(filenameFromUrl(media.bestUrl).value_or("media"));
  // A queued video may have nothing on disk yet, so the records are asked as well as the folder.
  // With "clip.mp4" recorded and "clip (2).mp4" half fetched, the new name is "clip (3).mp4".
  const std::string name = uniqueFileName(base, [&](const std::string& candidate) {
    std::error_code ec;
    return downloads.get(candidate).has_value() || fs::exists(downloadFolder / candidate, ec) ||
           fs::exists(partialPath(downloadFolder / candidate), ec);
  });
  db::Download record;
  record.id = name;
  record.title = name;
  record.url = media.bestUrl;
  record.size = 0;
  record.image = media.previewImage;
  // The cast drops the fraction, so 150.9 s is stored as 150.
  if (media.duration) record.durationSecond = std::chrono::duration_cast<std::chrono::seconds>(*media.duration).count();
  record.createTime = now;
  record.status = db::DownloadStatus::init;
  database.write([&] { downloads.put(record); });
  return QueueResult::added;
}

namespace {

// Runs one download to its end on the workers: true when the file is there.
async::Task<bool> fetchTo(async::WorkerPool& workers, DownloadSpec spec) {
  async::Promise<bool> done;
  auto request = DownloadRequest::start(workers, std::move(spec));
  // Only the three final events settle the promise; queued, progress and paused leave the caller
  // waiting. The request itself stays alive in this coroutine's frame meanwhile.
  request->addListener([done](const DownloadEvent& event) mutable {
    if (event.kind == DownloadEvent::Kind::finished) done.setValue(true);
    if (event.kind == DownloadEvent::Kind::failed) done.setError(std::make_exception_ptr(std::runtime_error(event.error)));
    if (event.kind == DownloadEvent::Kind::cancelled) done.setValue(false);
  });
  co_return co_await done.future();
}

// Unlike queueLongVideo this looks at the disk only, since direct fetches have no record.
std::string unusedName(const fs::path& folder, const std::string& name) {
  return uniqueFileName(name, [&](const std::string& candidate) {
    std::error_code ec;
    return fs::exists(folder / candidate, ec) || fs::exists(partialPath(folder / candidate), ec);
  });
}

}  // namespace

async::Task<void> downloadMedia(MediaDownloadServices services, DownloadableMedia media) {
  const auto print = [&](const std::string& line) {
    if (services.print) services.print(line);
  };
  const auto show = [&](const std::string& text) {
    if (services.showText) services.showText(text);
  };
  if (media.bestUrl.empty()) throw std::invalid_argument("this media has no address to download");
  const std::string name = safeFileName(filenameFromUrl(media.bestUrl).value_or("media"));
  const bool isVideo = media.kind != DownloadableMedia::Kind::photo;
  const auto seconds = media.duration ? std::chrono::duration_cast<std::chrono::seconds>(*media.duration)
                                      : std::chrono::seconds(0);
  // Compared in whole seconds: with a limit of 120, a video of 120.9 s counts as 120 and is
  // fetched directly. One of unknown length counts as 0 and is too.
  if (isVideo && seconds > kDirectVideoLimit) {
    show(S::current().downloadStartTip());
    if (!services.database) throw std::logic_error("no database for the download center");
    const auto result = queueLongVideo(*services.database, media, services.downloadFolder,
                                       std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    if (result == QueueResult::alreadyQueued) show("Already in the download Manager");
    co_return;
  }

  if (services.workers == nullptr || services.dataFolder.empty()) throw std::logic_error("no place to download to");
  show("Start downloading");
  // The user's own data folder, never the shared temporary one.
  const fs::path folder = services.dataFolder;
  // The file on disk may get a numbered name, while the save dialog below still suggests the plain
  // one.
  const fs::path file = folder / unusedName(folder, name);
  http::Headers headers;
  if (!isVideo) {
    headers.add("referer", services.webHome);
    headers.add("user-agent",
                "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
                "Chrome/100.0.4896.75 Safari/537.36");
  }
  DownloadSpec spec(media.bestUrl, file, headers);
  const bool fetched = co_await fetchTo(*services.workers, std::move(spec));
  if (!fetched) co_return;
  std::optional<fs::path> chosen = co_await services.chooseSavePath(name);
  if (!chosen) {
    print("User canceled the save operation");
    co_return;
  }
  // A copy of a video takes longer than a frame: on the workers. The fetched file goes once saved.
  auto copy = [file, to = *chosen] {
    // saveCopy throws when it fails, so the fetched file is removed only after a complete copy.
    saveCopy(file, to);
    std::error_code ec;
    // The error code keeps a failed removal from turning a finished save into a failure.
    fs::remove(file, ec);
  };
  auto copying = services.workers->run(std::move(copy));
  co_await std::move(copying);
  print("File saved successfully.");
}

}  // namespace murmel
