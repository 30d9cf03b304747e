#include "db_fixture.h"

namespace murmel::db {
namespace {

using test::DbTest;

Download queued(const char* file) {
  Download d;
  d.id = file;
  d.url = std::string("https://video.example/") + file;
  d.title = file;
  d.createTime = objectdb::DateTime(std::chrono::microseconds(1));
  return d;
}

TEST_F(DbTest, DownloadsAreFoundByTheirFileName) {
  auto downloads = db->downloads();
  db->write([&] { downloads.put(queued("a.mp4")); });
  // Queueing a second video with the same file name is refused by the caller when the id is found.
  EXPECT_TRUE(downloads.where().idEqualTo("a.mp4").findFirst());
  EXPECT_FALSE(downloads.where().idEqualTo("A.mp4").findFirst());
  db->write([&] { downloads.put(queued("a.mp4")); });
  EXPECT_EQ(downloads.count(), 1U);
  const auto stored = downloads.get("a.mp4");
  EXPECT_EQ(stored->status, DownloadStatus::init);
  EXPECT_EQ(stored->size, 0);
}

TEST_F(DbTest, TheDownloadPageSeesEveryCommittedChange) {
  std::vector<std::size_t> sizes;
  auto downloads = db->downloads();
  objectdb::Watch watch =
      downloads.where().watch([&](std::vector<Download> all) { sizes.push_back(all.size()); });
  murmel::testing::runUntilIdle();
  db->write([&] { downloads.putAll({queued("a"), queued("b")}); });
  murmel::testing::runUntilIdle();
  db->write([&] { (void)downloads.delete_("a"); });
  murmel::testing::runUntilIdle();
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 2, 1}));
}

}  // namespace
}  // namespace murmel::db

namespace murmel::db {
namespace {

using test::DbTest;

// After a kill, a download that was running is shown as one to start again, not as running for good.
TEST_F(DbTest, DownloadsLeftRunningByAnEndedRunCanBeStartedAgain) {
  auto downloads = db->downloads();
  const std::vector<std::pair<const char*, DownloadStatus>> before = {
      {"queued.mp4", DownloadStatus::init},
      {"running.mp4", DownloadStatus::downloading},
      {"done.mp4", DownloadStatus::downloaded},
      {"removed.mp4", DownloadStatus::removed},
  };
  db->write([&] {
    for (const auto& [file, status] : before) {
      Download d = queued(file);
      d.status = status;
      downloads.put(d);
    }
  });
  db.reset();
  murmel::testing::runUntilIdle();
  db.emplace(openLocalDatabase(dir.path()));  // the next start

  auto reopened = db->downloads();
  EXPECT_EQ(reopened.get("queued.mp4")->status, DownloadStatus::init);
  EXPECT_EQ(reopened.get("running.mp4")->status, DownloadStatus::init);
  EXPECT_EQ(reopened.get("done.mp4")->status, DownloadStatus::downloaded);
  EXPECT_EQ(reopened.get("removed.mp4")->status, DownloadStatus::removed);
}

}  // namespace
}  // namespace murmel::db
