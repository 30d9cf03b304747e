#include "murmel/db/local_database.h"

#include <sys/stat.h>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"

namespace murmel::db {

std::vector<objectdb::Schema> localDatabaseSchemas() {
  return {blackUserSchema().schema, blackUserListSchema().schema, downloadSchema().schema,
          frameTempSchema().schema, loginUserSchema().schema,     bookMarksSchema().schema,
          myLikesSchema().schema,   myTweetsSchema().schema,      changelogSchema().schema};
}

std::vector<objectdb::Migration> localDatabaseMigrations() {
  return {};
}

namespace {

std::shared_ptr<objectdb::Database> openStore(const std::filesystem::path& dataFolder, bool inMemory = false) {
  objectdb::OpenOptions options;
  options.name = "default";
  options.schemaVersion = kLocalDatabaseVersion;
  options.migrations = localDatabaseMigrations();
  options.inMemory = inMemory;
  return objectdb::Database::open(dataFolder, localDatabaseSchemas(), std::move(options));
}

// A -wal or -shm beside the store that is not a file of ours (a named pipe someone made there, a link, a
// folder) would hold the start, end it, or have SQLite write wherever the link points. It is set aside
// as a damaged store is; it holds nothing the store needs, so the store itself stays.
void setAsideCompanionsNotOurs(const std::filesystem::path& dataFolder) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path companion = dataFolder / (std::string("default.sqlite") + suffix);
    struct stat info {};
    if (::lstat(companion.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
    // When it cannot be moved, the opening meets it and fails as before.
    if (const auto aside = prefs::setAside(companion)) {
      log::Logger::get("LocalDatabase").severe(companion.string() + " is not a file of ours; it was kept as " +
                                               aside->string());
    }
  }
}

// A damaged store is kept for whoever wants to rescue it, and an empty one takes its place; null when
// the damaged file cannot be moved (opening again would meet the same file).
std::shared_ptr<objectdb::Database> replaceDamaged(const std::filesystem::path& dataFolder,
                                                   const objectdb::CorruptDatabase& damaged, const Notice& notice) {
  const std::filesystem::path file = dataFolder / "default.sqlite";
  const auto aside = prefs::setAside(file);
  if (!aside) return nullptr;
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path companion = file;
    companion += suffix;
    std::filesystem::path target = *aside;
    target += suffix;
    std::error_code ignored;
    std::filesystem::rename(companion, target, ignored);
  }
  log::Logger::get("LocalDatabase").severe("the database cannot be read; it was kept as " + aside->string(),
                                           damaged.what());
  try {
    auto store = openStore(dataFolder);
    if (notice) {
      notice(DatabaseNotice{DatabaseNotice::Kind::setAside, *aside});
    }
    return store;
  } catch (const std::exception& error) {
    log::Logger::get("LocalDatabase").severe("no new database could be made in " + dataFolder.string(), error.what());
    return nullptr;
  }
}

}  // namespace

LocalDatabase openLocalDatabase(const std::filesystem::path& dataFolder, const Notice& notice) {
  std::shared_ptr<objectdb::Database> store;
  setAsideCompanionsNotOurs(dataFolder);
  try {
    store = openStore(dataFolder);
  } catch (const objectdb::CorruptDatabase& damaged) {
    store = replaceDamaged(dataFolder, damaged, notice);
    if (!store) {
      // The damaged file cannot be moved out of the way (the folder cannot be written, say): this run
      // keeps its data in memory rather than not starting at all.
      store = openStore(dataFolder, true);
      log::Logger::get("LocalDatabase").severe("the database cannot be read nor set aside; this run keeps its data in memory",
                                               damaged.what());
      if (notice) {
        notice(DatabaseNotice{DatabaseNotice::Kind::keptInMemory, dataFolder});
      }
    }
  }
  LocalDatabase db(std::move(store));
  db.write([&] {
    // Heights measured in an earlier run are never reused.
    db.frameTemps().clear();
    // A download that was running when the last run ended (killed, crashed) runs no more: it can be
    // started again, not shown as running for good.
    auto downloads = db.downloads();
    for (Download record : downloads.where().findAll()) {
      if (record.status != DownloadStatus::downloading) continue;
      record.status = DownloadStatus::init;
      downloads.put(record);
    }
  });
  return db;
}

}  // namespace murmel::db
