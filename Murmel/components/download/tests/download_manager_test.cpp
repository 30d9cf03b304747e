// Saving media: pictures and short videos through the save dialog, long videos as records of the
// download center, each record and file its own even when two addresses end alike.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "murmel/download/download_manager.h"
#include "murmel/l10n/s.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Reply;

// Runs downloadMedia against a local fake server and a temporary folder. Messages, printed lines
// and suggested names are collected in vectors, and the save dialog is replaced by a coroutine
// that picks "chosen" or, with cancelSave set, gives no path.
class DownloadManagerTest : public ::testing::Test {
 protected:
  DownloadManagerTest() {
    // The tests compare the English texts, so the language is fixed here.
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
    for (const auto* sub : {"tmp", "data", "downloads", "chosen"}) fs::create_directory(dir / sub);
    services.showText = [this](const std::string& t) { shown.push_back(t); };
    services.print = [this](const std::string& t) { printed.push_back(t); };
    services.chooseSavePath = [this](std::string suggested) -> async::Task<std::optional<fs::path>> {
      suggestions.push_back(suggested);
      if (cancelSave) co_return std::nullopt;
      co_return dir / "chosen" / suggested;
    };
    services.workers = &workers;
    services.temporaryFolder = dir / "tmp";
    services.dataFolder = dir / "data";
    services.downloadFolder = dir / "downloads";
    services.database = database;
    services.webHome = "https://x.example/home";
  }

  DownloadableMedia video(const std::string& path, std::optional<std::chrono::milliseconds> duration) {
    return {DownloadableMedia::Kind::video, service.url(path), duration, service.url("/thumb.jpg")};
  }
  // Waits for the whole task, so its files and records can be checked right after; an exception
  // from the task reaches the test.
  void download(DownloadableMedia media) { murmel::testing::runSync(downloadMedia(services, std::move(media))); }

  testing::FakeService service;
  // Declared before the database, which is opened inside it and so must be closed before the
  // folder is removed.
  murmel::testing::TempDir dir{"murmel-media-download"};
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  async::WorkerPool workers{3};
  // Holds a pointer to workers, so it is declared after them and destroyed first.
  MediaDownloadServices services;
  std::vector<std::string> shown, printed, suggestions;
  bool cancelSave = false;
};

TEST_F(DownloadManagerTest, APictureIsFetchedWithTheReferrerAndSavedWhereTheUserChose) {
  service.on("GET", "/media/F1.jpg", Reply::media("jpeg bytes", "image/jpeg"));
  download({DownloadableMedia::Kind::photo, service.url("/media/F1.jpg?name=orig"), std::nullopt, ""});
  EXPECT_EQ(shown, (std::vector<std::string>{"Start downloading"}));
  EXPECT_EQ(service.lastRequest().header("referer"), "https://x.example/home");
  // The query is not part of the name: "F1.jpg?name=orig" is suggested as "F1.jpg".
  EXPECT_EQ(suggestions, (std::vector<std::string>{"F1.jpg"}));
  std::ifstream saved(dir / "chosen" / "F1.jpg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "jpeg bytes");
  EXPECT_EQ(printed, (std::vector<std::string>{"File saved successfully."}));
}

TEST_F(DownloadManagerTest, AShortVideoStaysInTheDataFolderOnlyWhenTheSaveIsCancelled) {
  service.on("GET", "/v/short.mp4", Reply::media("video"));
  cancelSave = true;
  // 120 s is the longest length tested that is still fetched at once; the queue test below uses
  // 121 s.
  download(video("/v/short.mp4", 120s));
  EXPECT_TRUE(fs::exists(dir / "data" / "short.mp4"));
  EXPECT_EQ(printed, (std::vector<std::string>{"User canceled the save operation"}));

  cancelSave = false;
  download(video("/v/short.mp4", std::nullopt));  // no length: downloaded at once too
  EXPECT_TRUE(fs::exists(dir / "chosen" / "short.mp4"));
  // The first run left short.mp4 in the data folder, so the second fetch has to use another name
  // there, while the dialog still suggests short.mp4.
  EXPECT_FALSE(fs::exists(dir / "data" / "short (2).mp4")) << "removed once saved";
  EXPECT_TRUE(fs::exists(dir / "data" / "short.mp4")) << "the earlier file is not overwritten";
}

TEST_F(DownloadManagerTest, AFailedFetchSavesNothing) {
  service.on("GET", "/v/gone.mp4", Reply::code(404));
  EXPECT_THROW(download(video("/v/gone.mp4", 30s)), std::runtime_error);
  // No suggestion means that the save dialog was not reached.
  EXPECT_TRUE(suggestions.empty());
  EXPECT_TRUE(fs::is_empty(dir / "data"));
}

TEST_F(DownloadManagerTest, LongVideosAreQueuedOnceEachWithTheirOwnRecord) {
  download(video("/a/vid/1280x720/clip.mp4?tag=1", 121s));
  EXPECT_EQ(shown, (std::vector<std::string>{"Added to download center queue"}));
  // The same address again adds no record, which is why the count below is 2 after three calls.
  download(video("/a/vid/1280x720/clip.mp4?tag=1", 121s));
  EXPECT_EQ(shown.back(), "Already in the download Manager");
  // Another video whose address ends in the same file name.
  download(video("/b/vid/1280x720/clip.mp4?tag=1", 300s));
  const auto records = database.downloads().where().findAll();
  ASSERT_EQ(records.size(), 2u);
  std::set<std::string> ids;
  for (const auto& r : records) {
    ids.insert(r.id);
    EXPECT_EQ(r.title, r.id);
    EXPECT_EQ(r.status, db::DownloadStatus::init);
    EXPECT_EQ(r.image, service.url("/thumb.jpg"));
  }
  // Both addresses end in clip.mp4. The id is the file name, so the second video needs a number to
  // keep its own record and file.
  EXPECT_EQ(ids, (std::set<std::string>{"clip.mp4", "clip (2).mp4"}));
  // 300 s belongs to the second address, which shows that the numbered record is not a copy of the
  // first.
  EXPECT_EQ(database.downloads().get("clip (2).mp4")->durationSecond, 300);
  EXPECT_EQ(service.requestCount(), 0u) << "queueing fetches nothing";
}

TEST_F(DownloadManagerTest, AHostileAddressGivesAPlainNameInTheFolder) {
  // The last part of the path is "..", and without its dots nothing is left, so the name becomes
  // "media". In the next address only the leading dot goes.
  download(video("/x/..%2F..%2Fetc/..?", 200s));
  download(video("/y/.hidden.mp4", 200s));
  // A right-to-left override would show "clip\u202E4pm.exe" as "clipexe.mp4".
  download(video("/z/clip\u202E4pm.exe", 200s));
  std::set<std::string> ids;
  for (const auto& r : database.downloads().where().findAll()) ids.insert(r.id);
  // The override character is removed, so the real ending .exe stays visible.
  EXPECT_EQ(ids, (std::set<std::string>{"media", "hidden.mp4", "clip4pm.exe"}));
}

TEST_F(DownloadManagerTest, MediaWithoutAnAddressIsAnError) {
  EXPECT_THROW(download({DownloadableMedia::Kind::video, "", 10s, ""}), std::invalid_argument);
  // The address is checked before anything is announced to the user.
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace murmel
