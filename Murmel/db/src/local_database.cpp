#include "murmel/db/local_database.h"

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

std::shared_ptr<objectdb::Database> openStore(const std::filesystem::path& dataFolder) {
  objectdb::OpenOptions options;
  options.name = "default";
  options.schemaVersion = kLocalDatabaseVersion;
  options.migrations = localDatabaseMigrations();
  return objectdb::Database::open(dataFolder, localDatabaseSchemas(), std::move(options));
}

}  // namespace

LocalDatabase openLocalDatabase(const std::filesystem::path& dataFolder, const Notice& notice) {
  std::shared_ptr<objectdb::Database> store;
  try {
    store = openStore(dataFolder);
  } catch (const objectdb::CorruptDatabase& damaged) {
    // Kept for whoever wants to rescue it; the program starts with an empty store instead of not at all.
    const std::filesystem::path file = dataFolder / "default.sqlite";
    const auto aside = prefs::setAside(file);
    if (!aside) throw;  // it cannot be moved: opening again would meet the same file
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
    if (notice) {
      notice("Murmel could not read its database, so it starts with an empty one. The old file was kept as " +
             aside->string() + ".");
    }
    store = openStore(dataFolder);
  }
  LocalDatabase db(std::move(store));
  // Heights measured in an earlier run are never reused.
  db.write([&] { db.frameTemps().clear(); });
  return db;
}

}  // namespace murmel::db
