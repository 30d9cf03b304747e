#include "murmel/db/local_database.h"

namespace murmel::db {

std::vector<objectdb::Schema> localDatabaseSchemas() {
  return {blackUserSchema().schema, blackUserListSchema().schema, downloadSchema().schema,
          frameTempSchema().schema, loginUserSchema().schema,     bookMarksSchema().schema,
          myLikesSchema().schema,   myTweetsSchema().schema,      changelogSchema().schema};
}

std::vector<objectdb::Migration> localDatabaseMigrations() {
  return {};
}

LocalDatabase openLocalDatabase(const std::filesystem::path& dataFolder) {
  objectdb::OpenOptions options;
  options.name = "default";
  options.schemaVersion = kLocalDatabaseVersion;
  options.migrations = localDatabaseMigrations();
  LocalDatabase db(objectdb::Database::open(dataFolder, localDatabaseSchemas(), std::move(options)));
  // Heights measured in an earlier run are never reused.
  db.write([&] { db.frameTemps().clear(); });
  return db;
}

}  // namespace murmel::db
