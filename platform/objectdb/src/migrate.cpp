/*
 * Brings a database to the program's schema version and checks the result against the schemas. At
 * version 0 the tables come straight from the schemas; otherwise the migration steps run one by
 * one. Both paths then meet in the same check of tables and columns, followed by the indexes and
 * the new version number. One transaction spans it all, so an exception before the commit rolls
 * everything back.
 */
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <set>

#include "impl.h"
#include "murmel/log/logger.h"
#include "sql.h"

namespace murmel::objectdb {
namespace {

class SqliteMigrationContext final : public MigrationContext {
 public:
  explicit SqliteMigrationContext(SQLite::Database& db) : db_(db) {}
  void exec(std::string_view sql) override { db_.exec(std::string(sql)); }

 private:
  SQLite::Database& db_;
};

std::set<std::string> columnsOf(SQLite::Database& db, const std::string& table) {
  std::set<std::string> columns;
  SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
  info.bind(1, table);
  while (info.executeStep()) columns.insert(info.getColumn(0).getString());
  return columns;
}

// With `from` 1 and schema version 3 this applies steps 2 and 3; with equal versions it applies
// none. A gap stops the run even if a later step exists.
void runMigrations(SQLite::Database& db, int from, const OpenOptions& options) {
  SqliteMigrationContext context(db);
  for (int version = from + 1; version <= options.schemaVersion; ++version) {
    auto step = std::find_if(options.migrations.begin(), options.migrations.end(),
                             [version](const Migration& m) { return m.version == version; });
    if (step == options.migrations.end() || !step->apply) {
      throw Error("no migration to schema version " + std::to_string(version));
    }
    step->apply(context);
    log::Logger::get("ObjectDatabase").info("migrated to schema version " + std::to_string(version));
  }
}

}  // namespace

void migrate(SQLite::Database& db, const std::vector<Schema>& schemas, const OpenOptions& options) {
  if (options.schemaVersion < 1) throw Error("the schema version starts at 1");
  // IMMEDIATE takes the write lock before the version is read, so no other connection can migrate
  // between that read and the writes below.
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  const int current = db.execAndGet("PRAGMA user_version").getInt();
  if (current > options.schemaVersion) {
    throw Error("the database has schema version " + std::to_string(current) +
                ", newer than this program's " + std::to_string(options.schemaVersion));
  }
  if (current == 0) {
    for (const Schema& schema : schemas) db.exec(sql::createTable(schema));
  } else {
    runMigrations(db, current, options);
  }
  // Whatever the path, the result must match the schemas exactly in what they name.
  for (const Schema& schema : schemas) {
    const auto columns = columnsOf(db, schema.name);
    if (columns.empty())
      throw Error("the database has no table for " + schema.name + " (a migration is missing)");
    for (const Property& p : schema.properties) {
      if (!columns.contains(p.name)) {
        throw Error("the table of " + schema.name + " lacks " + p.name + " (a migration is missing)");
      }
    }
    for (const std::string& index : schema.indexes) db.exec(sql::createIndex(schema, index));
  }
  db.exec("PRAGMA user_version = " + std::to_string(options.schemaVersion));
  transaction.commit();
}

}  // namespace murmel::objectdb
