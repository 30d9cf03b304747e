#pragma once
// Private state of a Database, shared by the source files of this module.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "murmel/objectdb/database.h"

namespace murmel::objectdb {

namespace detail {
struct WatchState;
}

struct Database::Impl {
  Impl(std::string name_, std::filesystem::path file_, std::vector<Schema> schemas_);

  std::string name;
  std::filesystem::path file;
  std::vector<Schema> schemas;
  std::map<std::string, std::size_t, std::less<>> byName;
  SQLite::Database sqlite;

  // Prepared statements by SQL text. A statement in use is taken out of the map, so a nested use of
  // the same text prepares its own.
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements;

  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // watchers check it before touching us
  bool inWrite = false;
  std::vector<bool> touched;  // collections changed by the running transaction
  std::vector<std::vector<std::weak_ptr<detail::WatchState>>> watchers;  // per collection
  std::vector<std::shared_ptr<detail::WatchState>> deferred;             // due while a transaction ran

  // Schedules every watcher of every touched collection, then forgets the marks.
  void notifyTouched();
  void scheduleDeferred();
};

// A prepared statement borrowed from the cache for one use; reset and returned when done.
class StatementLease {
 public:
  StatementLease(Database::Impl& impl, const std::string& sql);
  ~StatementLease();
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;

  SQLite::Statement& operator*() { return *statement_; }
  SQLite::Statement* operator->() { return statement_.get(); }

 private:
  Database::Impl& impl_;
  std::string sql_;
  std::unique_ptr<SQLite::Statement> statement_;
};

void bindCell(SQLite::Statement& statement, int index, const Cell& cell);
[[nodiscard]] Cell readCell(SQLite::Statement& statement, int column);

// Brings the store to the wanted schema version and checks that every collection has its table,
// columns and indexes. Runs in one transaction.
void migrate(SQLite::Database& sqlite, const std::vector<Schema>& schemas, const OpenOptions& options);

// Turns an SQLite failure into our Error with some context.
[[noreturn]] void rethrowAsError(std::string_view context);

}  // namespace murmel::objectdb
