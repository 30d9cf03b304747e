#pragma once
// The embedded object database: typed collections kept in one SQLite file (WAL mode) in a folder.
//
//   auto db = Database::open(folder, {schemaA, schemaB});          // "default", 128 MiB limit
//   db->write([&] { collection.put(record); });                      // one transaction, committed on return
//   auto rows = collection.where().equalTo(1, "x").findAll();        // see collection.h / query.h
//
// All calls happen on the UI thread, one at a time. Writes (put, delete, clear) are allowed only inside
// `write`; a `write` inside another one fails. A failure inside the action rolls the whole transaction
// back and reaches the caller. Watchers hear of a change only after its transaction committed.
//
// Schema changes between program versions are numbered migrations: the store's PRAGMA user_version says
// which version it has; `open` brings it to `OpenOptions::schemaVersion` in one transaction. A fresh
// store is created at the current version directly.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "murmel/objectdb/error.h"
#include "murmel/objectdb/schema.h"
#include "murmel/objectdb/value.h"
#include "murmel/objectdb/watch.h"

namespace murmel::objectdb {

struct Row {
  std::int64_t key = 0;
  std::vector<Cell> cells;  // property n is cells[n - 1]
};

enum class Sort { asc, desc };

struct Condition {
  enum class Kind { equalTo, contains };
  Kind kind = Kind::equalTo;
  int property = 0;
  Cell value;
};

struct SortOrder {
  int property = 0;
  Sort order = Sort::asc;
};

// Conditions are joined with AND; rows come in the sort orders given, then by key.
struct QueryPlan {
  std::size_t collection = 0;
  std::vector<Condition> conditions;
  std::vector<SortOrder> sorts;

  // Out of line: GCC 12 warns falsely about moved variants when this is inlined into callers.
  void addCondition(Condition::Kind kind, int property, Cell value);
};

// What a migration step may do: run statements of our own (never text from outside).
class MigrationContext {
 public:
  virtual ~MigrationContext() = default;
  virtual void exec(std::string_view sql) = 0;
};

struct Migration {
  int version = 0;  // the schema version this step brings the store to
  std::function<void(MigrationContext&)> apply;
};

struct OpenOptions {
  std::string name = "default";
  std::uint64_t maxSizeBytes = 128ULL * 1024 * 1024;
  int schemaVersion = 1;
  std::vector<Migration> migrations;
  // A store that lives in this process only: nothing is read from or written to the folder, and it is
  // not shared with a later open of the same name. For a run that cannot use its file.
  bool inMemory = false;
};

class Database : public std::enable_shared_from_this<Database> {
 public:
  // Opens (creating when missing) the store "<folder>/<name>.sqlite". While a database of that name is
  // open, opening it again from the same folder gives the same instance; from another folder it fails.
  [[nodiscard]] static std::shared_ptr<Database> open(const std::filesystem::path& folder,
                                                      std::vector<Schema> schemas, OpenOptions options = {});

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] const std::filesystem::path& file() const;
  [[nodiscard]] const std::vector<Schema>& schemas() const;
  [[nodiscard]] std::size_t collectionIndex(std::string_view collectionName) const;  // throws Error

  // Runs `action` in one write transaction and gives its result.
  template <class F>
  auto write(F&& action);
  [[nodiscard]] bool inWriteTransaction() const;

  // Untyped record access; typed collections (collection.h) are built on these.
  void putRow(std::size_t collection, std::int64_t key, const std::vector<Cell>& cells);
  [[nodiscard]] bool deleteRow(std::size_t collection, std::int64_t key);
  void clearCollection(std::size_t collection);
  [[nodiscard]] std::size_t countRows(const QueryPlan& query);
  [[nodiscard]] std::optional<Row> getRow(std::size_t collection, std::int64_t key);
  // Hands matching rows to `visitor` in order until it returns false.
  void selectRows(const QueryPlan& query, const std::function<bool(Row&&)>& visitor);

  // Calls `deliver` as described in watch.h. `deliver` runs on the main context; what it throws goes
  // to the crash-report hook.
  [[nodiscard]] Watch watch(std::size_t collection, std::function<void()> deliver);

  // Logs (without its content) a stored record that could not be read; callers then skip it.
  void reportUnreadable(std::size_t collection, std::int64_t key, const std::exception& error) const;

  struct Impl;  // the module's own state; not for use outside it

 private:
  explicit Database(std::unique_ptr<Impl> impl);
  void beginWrite();
  void commitWrite();
  void rollbackWrite() noexcept;

  std::unique_ptr<Impl> impl_;
};

template <class F>
auto Database::write(F&& action) {
  beginWrite();
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      action();
      commitWrite();
    } else {
      auto result = action();
      commitWrite();
      return result;
    }
  } catch (...) {
    rollbackWrite();
    throw;
  }
}

}  // namespace murmel::objectdb
