#pragma once
// The application's object database "default": nine collections in a fixed order, opened once at
// start-up in the data folder, with the frame-height cache emptied right after opening.
//
//   auto db = murmel::db::openLocalDatabase(dataFolder);
//   db.write([&] { db.downloads().put(record); });
//   auto found = db.bookMarks().where().tidEqualTo(id).findFirst();
//
// The handle is cheap to copy; every copy uses the same open database.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "murmel/db/black_user.h"
#include "murmel/db/changelog.h"
#include "murmel/db/download.h"
#include "murmel/db/frame_temp.h"
#include "murmel/db/login_user.h"
#include "murmel/db/offline_tweet.h"
#include "murmel/objectdb/database.h"

namespace murmel::db {

// The schema version of the collections below. A change to any of them (a new property, a renamed
// one, a new collection) raises it and adds a numbered step to localDatabaseMigrations().
inline constexpr int kLocalDatabaseVersion = 1;

// The nine schemas in their fixed order: BlackUser, BlackUserList, Download, FrameTemp, LoginUser,
// BookMarks, MyLikes, MyTweets, Changelog.
[[nodiscard]] std::vector<objectdb::Schema> localDatabaseSchemas();
[[nodiscard]] std::vector<objectdb::Migration> localDatabaseMigrations();

class LocalDatabase {
 public:
  explicit LocalDatabase(std::shared_ptr<objectdb::Database> database) : database_(std::move(database)) {}

  [[nodiscard]] objectdb::Database& database() const { return *database_; }
  [[nodiscard]] const std::shared_ptr<objectdb::Database>& shared() const { return database_; }

  template <class F>
  auto write(F&& action) const {
    return database_->write(std::forward<F>(action));
  }

  [[nodiscard]] BlackUserCollection blackUsers() const { return {*database_, blackUserSchema()}; }
  [[nodiscard]] BlackUserListCollection blackUserLists() const { return {*database_, blackUserListSchema()}; }
  [[nodiscard]] DownloadCollection downloads() const { return {*database_, downloadSchema()}; }
  [[nodiscard]] FrameTempCollection frameTemps() const { return {*database_, frameTempSchema()}; }
  [[nodiscard]] LoginUserCollection loginUsers() const { return {*database_, loginUserSchema()}; }
  [[nodiscard]] BookMarksCollection bookMarks() const { return {*database_, bookMarksSchema()}; }
  [[nodiscard]] MyLikesCollection myLikes() const { return {*database_, myLikesSchema()}; }
  [[nodiscard]] MyTweetsCollection myTweets() const { return {*database_, myTweetsSchema()}; }
  [[nodiscard]] ChangelogCollection changelogs() const { return {*database_, changelogSchema()}; }

 private:
  std::shared_ptr<objectdb::Database> database_;
};

// What the user is to be told (once, when the window shows, in the interface language): the damaged
// store was set aside as `path`, or none could be made in the folder `path` and this run keeps its data
// in memory.
struct DatabaseNotice {
  enum class Kind { setAside, keptInMemory };
  Kind kind;
  std::filesystem::path path;
  bool operator==(const DatabaseNotice&) const = default;
};
using Notice = std::function<void(const DatabaseNotice& notice)>;

// Opens "default" in `dataFolder` (128 MiB limit) and empties FrameTemp in one write transaction. A
// damaged store is set aside (".corrupt-" and a time stamp added to its name, with its -wal and -shm
// files) and an empty one takes its place; `notice` hears of it. A damaged store that cannot be moved
// (or replaced) gives an empty store in memory for this run, and `notice` hears of that. Fails with
// objectdb::Error when a sound store cannot be opened.
[[nodiscard]] LocalDatabase openLocalDatabase(const std::filesystem::path& dataFolder, const Notice& notice = {});

}  // namespace murmel::db
