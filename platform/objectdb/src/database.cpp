/*
 * Opens SQLite stores and runs the untyped record operations on them. Opening checks the schemas,
 * prepares the file, sets the connection up, migrates it and remembers the instance by name. A
 * write sets a flag that put, delete and clear insist on; they mark the collections they changed,
 * and the commit passes those marks on to the watchers while a rollback drops them. Statements are
 * borrowed from a cache keyed by their SQL text, and SQLite's exceptions leave as the module's own
 * errors.
 */
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>

#include "impl.h"
#include "murmel/log/logger.h"
#include "sql.h"

namespace murmel::objectdb {
namespace {

log::Logger& logger() {
  return log::Logger::get("ObjectDatabase");
}

// Holds weak pointers, so being listed does not keep a database open. An expired entry stays until
// the next open of that name replaces it.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Database>, std::less<>> open;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Runs before any file is touched, so a bad schema leaves nothing behind. A property may not share
// the key column's name, since both are columns of one table.
void validate(const std::vector<Schema>& schemas) {
  std::set<std::string, std::less<>> names;
  for (const Schema& schema : schemas) {
    if (schema.name.empty()) throw Error("a collection needs a name");
    if (!names.insert(schema.name).second) throw Error("collection " + schema.name + " is given twice");
    std::set<std::string, std::less<>> properties;
    for (const Property& p : schema.properties) {
      if (p.name.empty() || p.name == sql::kKeyColumn) throw Error(schema.name + ": bad property name");
      if (!properties.insert(p.name).second)
        throw Error(schema.name + ": property " + p.name + " is given twice");
    }
    const auto id = schema.propertyNumber(schema.idName);
    if (!id || schema.property(*id).type != PropertyType::string) {
      throw Error(schema.name + ": the id property must be a text property");
    }
    for (const std::string& index : schema.indexes) {
      if (!schema.propertyNumber(index)) throw Error(schema.name + ": index on unknown property " + index);
    }
  }
}

// Property numbers start at 1, so a schema with three properties accepts 1 to 3. The lower bound
// is tested first because a negative number would become huge in the unsigned comparison.
void checkProperty(const Schema& schema, int property) {
  if (property < 1 || static_cast<std::size_t>(property) > schema.properties.size()) {
    throw Error(schema.name + ": no property number " + std::to_string(property));
  }
}

void validateQuery(const Schema& schema, const QueryPlan& query) {
  for (const Condition& c : query.conditions) {
    checkProperty(schema, c.property);
    if (c.kind == Condition::Kind::contains) {
      if (!std::holds_alternative<std::string>(c.value)) throw Error("contains needs a text");
      if (schema.property(c.property).type != PropertyType::string) {
        throw Error(schema.name + ": contains on a property that is not text");
      }
    }
  }
  for (const SortOrder& s : query.sorts) checkProperty(schema, s.property);
}

void bindConditions(SQLite::Statement& statement, const QueryPlan& query) {
  int index = 1;
  for (const Condition& c : query.conditions) {
    // A null is not bound and does not use up an index, so the SQL text must have no placeholder
    // for it. With the conditions 5, null and "x", 5 goes to placeholder 1 and "x" to placeholder
    // 2.
    if (c.kind == Condition::Kind::equalTo && std::holds_alternative<std::monostate>(c.value)) continue;
    bindCell(statement, index++, c.value);
  }
}

// The store holds the user's accounts and offline tweets: the file is made 0600 before SQLite opens it
// (SQLite gives its -wal and -shm files the same mode), and an older, looser file is tightened. Only a
// regular file of ours is a store: the name is opened without waiting (a named pipe there would hold the
// start for good) and without following a link (the store, its -wal and -shm would go wherever it
// points); anything else fails as a damaged store, which the caller sets aside.
void createPrivately(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  struct stat info {};
  // Asks the open descriptor rather than the path, so the answer is about the very file that was
  // opened.
  const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (fd >= 0) ::close(fd);
  if (!regular) {
    struct stat named {};
    // What cannot be made at all (a folder that cannot be written) is SQLite's to report.
    if (::lstat(file.c_str(), &named) != 0 || S_ISREG(named.st_mode)) return;
    throw CorruptDatabase("the database " + file.string() + " is not a regular file");
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string path = file.string() + suffix;
    struct stat companion {};
    // Only the owner's bits are kept: mode 0644 has 044 outside them and becomes 0600. The
    // creation mode given to open above has no effect on a file that already exists, hence this
    // step.
    if (::lstat(path.c_str(), &companion) == 0 && S_ISREG(companion.st_mode) && (companion.st_mode & 077) != 0)
      ::chmod(path.c_str(), companion.st_mode & 0700);
  }
}

}  // namespace

void QueryPlan::addCondition(Condition::Kind kind, int property, Cell value) {
  Condition& condition = conditions.emplace_back();
  condition.kind = kind;
  condition.property = property;
  condition.value = std::move(value);
}

// Call it only from inside a catch block: the bare throw raises the exception being handled and
// ends the program if there is none. The module's own errors pass unchanged, so a more specific
// type survives; SQLite's get the context in front; others, such as a failed allocation, go
// through as they are.
void rethrowAsError(std::string_view context) {
  try {
    throw;
  } catch (const Error&) {
    throw;
  } catch (const SQLite::Exception& e) {
    throw Error(std::string(context) + ": " + e.what());
  }
}

Database::Impl::Impl(std::string name_, std::filesystem::path file_, std::vector<Schema> schemas_)
    : name(std::move(name_)),
      file(std::move(file_)),
      schemas(std::move(schemas_)),
      // Never through a link put in place after the check above.
      sqlite(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOFOLLOW),
      touched(schemas.size(), false),
      watchers(schemas.size()) {
  // A collection's index is its position in the schema list, and the touched marks and watcher
  // lists are sized to use the same index.
  for (std::size_t i = 0; i < schemas.size(); ++i) byName.emplace(schemas[i].name, i);
}

// Takes the statement out of the cache for the time of the lease. A visitor that runs the same SQL
// while a query is still stepping thus gets a statement of its own instead of disturbing the outer
// one.
StatementLease::StatementLease(Database::Impl& impl, const std::string& sql) : impl_(impl), sql_(sql) {
  auto found = impl.statements.find(sql);
  if (found != impl.statements.end() && found->second) {
    statement_ = std::move(found->second);
    impl.statements.erase(found);
  } else {
    statement_ = std::make_unique<SQLite::Statement>(impl.sqlite, sql);
  }
}

StatementLease::~StatementLease() {
  // The reset ends a query that was left halfway, which would otherwise hold its read open;
  // clearing the bindings lets go of the old values.
  statement_->tryReset();
  try {
    statement_->clearBindings();
  } catch (...) {
    return;  // a statement we cannot reset is not kept
  }
  // If a nested lease of the same SQL has already put its statement back, that one stays and this
  // one is destroyed with the lease.
  impl_.statements.try_emplace(sql_, std::move(statement_));
}

void bindCell(SQLite::Statement& statement, int index, const Cell& cell) {
  if (std::holds_alternative<std::monostate>(cell)) {
    statement.bind(index);
  } else if (const auto* number = std::get_if<std::int64_t>(&cell)) {
    statement.bind(index, static_cast<std::int64_t>(*number));
  } else if (const auto* real = std::get_if<double>(&cell)) {
    statement.bind(index, *real);
  } else if (const auto* text = std::get_if<std::string>(&cell)) {
    statement.bind(index, *text);
  } else {
    throw Error("a value of unknown kind cannot be stored");
  }
}

// Goes by the type of the stored value, not by the schema, because SQLite columns can hold values
// of other types. A mismatch therefore gets past here and is left to the record reader.
Cell readCell(SQLite::Statement& statement, int column) {
  const SQLite::Column value = statement.getColumn(column);
  switch (value.getType()) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(value.getInt64());
    case SQLITE_FLOAT:
      return value.getDouble();
    case SQLITE_TEXT:
      return value.getString();
    default:
      return Unreadable{};
  }
}

std::shared_ptr<Database> Database::open(const std::filesystem::path& folder, std::vector<Schema> schemas,
                                         OpenOptions options) {
  validate(schemas);
  const std::filesystem::path file = options.inMemory ? std::filesystem::path(":memory:")
                                                      : folder / (options.name + ".sqlite");
  Registry& reg = registry();
  // Held until the new instance is registered, so two threads opening the same name cannot each
  // create one.
  std::lock_guard lock(reg.mutex);
  if (auto found = reg.open.find(options.name); !options.inMemory && found != reg.open.end()) {
    if (auto existing = found->second.lock()) {
      if (existing->file() != file) {
        throw Error("database \"" + options.name + "\" is already open in " +
                    existing->file().parent_path().string());
      }
      // The instance keeps the schemas and options it was first opened with; those of this call
      // are not applied to it.
      return existing;
    }
  }
  if (!options.inMemory) createPrivately(file);
  std::unique_ptr<Impl> impl;
  try {
    impl = std::make_unique<Impl>(options.name, file, std::move(schemas));
    impl->sqlite.exec("PRAGMA journal_mode=WAL");
    impl->sqlite.exec("PRAGMA synchronous=NORMAL");
    impl->sqlite.setBusyTimeout(2000);
    const auto pageSize = impl->sqlite.execAndGet("PRAGMA page_size").getInt64();
    // The limit is given to SQLite in whole pages, rounded down: 128 MiB with pages of 4096 bytes
    // makes 32768. SQLite does not keep this limit in the file, so it is set at each open.
    const auto maxPages = static_cast<long long>(options.maxSizeBytes / static_cast<std::uint64_t>(pageSize));
    impl->sqlite.exec("PRAGMA max_page_count=" + std::to_string(maxPages));
    migrate(impl->sqlite, impl->schemas, options);
  } catch (const SQLite::Exception& e) {
    // The low byte is the primary code; extended codes add detail above it. For example 267 is 11
    // + 256, and 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int code = e.getErrorCode() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
      throw CorruptDatabase("the database " + file.string() + " is damaged: " + e.what());
    }
    rethrowAsError("cannot open the database " + file.string());
  } catch (...) {
    rethrowAsError("cannot open the database " + file.string());
  }
  // The constructor is private, so make_shared cannot reach it. Registration follows only now,
  // when nothing in the setup has failed.
  std::shared_ptr<Database> db(new Database(std::move(impl)));
  if (!options.inMemory) reg.open[options.name] = db;
  logger().info("opened " + file.string());
  return db;
}

Database::Database(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Database::~Database() {
  if (impl_) *impl_->alive = false;
}

const std::string& Database::name() const {
  return impl_->name;
}
const std::filesystem::path& Database::file() const {
  return impl_->file;
}
const std::vector<Schema>& Database::schemas() const {
  return impl_->schemas;
}

std::size_t Database::collectionIndex(std::string_view collectionName) const {
  auto found = impl_->byName.find(collectionName);
  if (found == impl_->byName.end()) throw Error("no collection " + std::string(collectionName));
  return found->second;
}

bool Database::inWriteTransaction() const {
  return impl_->inWrite;
}

// Database::write calls this before its try block, so a nested write throws here without rolling
// back the outer transaction by itself.
void Database::beginWrite() {
  if (impl_->inWrite) throw Error("a write transaction is already running; write transactions do not nest");
  try {
    // IMMEDIATE takes the write lock at once, so a store locked by another connection fails here,
    // after the busy timeout, and not at the first put.
    impl_->sqlite.exec("BEGIN IMMEDIATE");
  } catch (...) {
    rethrowAsError("cannot start a write transaction");
  }
  impl_->inWrite = true;
}

void Database::commitWrite() {
  try {
    impl_->sqlite.exec("COMMIT");
  } catch (...) {
    rethrowAsError("cannot commit");  // the caller rolls back
  }
  // Cleared only after COMMIT succeeded; after a failed one it is still set, which makes
  // rollbackWrite do its work. Should a step below throw, rollbackWrite finds it cleared and
  // returns, as the data is already committed.
  impl_->inWrite = false;
  impl_->notifyTouched();
  impl_->scheduleDeferred();
}

void Database::rollbackWrite() noexcept {
  if (!impl_->inWrite) return;
  // Some failures (a full disk, an I/O error) end the transaction inside SQLite already; a ROLLBACK then
  // fails with nothing wrong.
  if (sqlite3_get_autocommit(impl_->sqlite.getHandle()) == 0) {
    try {
      impl_->sqlite.exec("ROLLBACK");
    } catch (const std::exception& e) {
      logger().severe("rollback failed", e.what());
    }
  } else {
    logger().fine("the failed transaction was already rolled back");
  }
  impl_->inWrite = false;
  // The changes are undone, so the marks must go too, or the next commit would notify watchers of
  // collections it never changed.
  impl_->touched.assign(impl_->touched.size(), false);
  impl_->scheduleDeferred();
}

void Database::putRow(std::size_t collection, std::int64_t key, const std::vector<Cell>& cells) {
  // A bad index throws std::out_of_range here, outside the try block, and so does not become an
  // Error. The unchecked access to the touched marks below relies on this check.
  const Schema& schema = impl_->schemas.at(collection);
  if (!impl_->inWrite) throw Error("put outside a write transaction");
  if (cells.size() != schema.properties.size()) throw Error(schema.name + ": wrong number of properties");
  try {
    StatementLease statement(*impl_, sql::put(schema));
    statement->bind(1, static_cast<std::int64_t>(key));
    // Parameter 1 is the key, so property 1, cells[0], goes to parameter 2. The SQL text must list
    // its columns in the same order.
    for (std::size_t i = 0; i < cells.size(); ++i) bindCell(*statement, static_cast<int>(i + 2), cells[i]);
    statement->exec();
  } catch (...) {
    rethrowAsError("cannot store a record of " + schema.name);
  }
  impl_->touched[collection] = true;
}

bool Database::deleteRow(std::size_t collection, std::int64_t key) {
  const Schema& schema = impl_->schemas.at(collection);
  if (!impl_->inWrite) throw Error("delete outside a write transaction");
  int changes = 0;
  try {
    StatementLease statement(*impl_, sql::deleteByKey(schema));
    statement->bind(1, static_cast<std::int64_t>(key));
    changes = statement->exec();
  } catch (...) {
    rethrowAsError("cannot delete a record of " + schema.name);
  }
  // Deleting a key that is not there is no failure; it gives false and leaves the watchers alone.
  if (changes > 0) impl_->touched[collection] = true;
  return changes > 0;
}

void Database::clearCollection(std::size_t collection) {
  const Schema& schema = impl_->schemas.at(collection);
  if (!impl_->inWrite) throw Error("clear outside a write transaction");
  int changes = 0;
  try {
    // Runs straight on the connection, without a lease, as the statement has nothing to bind.
    changes = impl_->sqlite.exec(sql::deleteAll(schema));
  } catch (...) {
    rethrowAsError("cannot clear " + schema.name);
  }
  if (changes > 0) impl_->touched[collection] = true;
}

std::size_t Database::countRows(const QueryPlan& query) {
  const Schema& schema = impl_->schemas.at(query.collection);
  validateQuery(schema, query);
  try {
    StatementLease statement(*impl_, sql::select(schema, query, true));
    bindConditions(*statement, query);
    // A count gives one row even when nothing matches, so the result of the step needs no test.
    statement->executeStep();
    return static_cast<std::size_t>(statement->getColumn(0).getInt64());
  } catch (...) {
    rethrowAsError("cannot count " + schema.name);
  }
}

std::optional<Row> Database::getRow(std::size_t collection, std::int64_t key) {
  const Schema& schema = impl_->schemas.at(collection);
  try {
    StatementLease statement(*impl_, sql::getByKey(schema));
    statement->bind(1, static_cast<std::int64_t>(key));
    if (!statement->executeStep()) return std::nullopt;
    Row row;
    row.key = statement->getColumn(0).getInt64();
    row.cells.reserve(schema.properties.size());
    // Column 0 is the key, so property n is read from column n and lands in cells[n - 1].
    for (std::size_t i = 0; i < schema.properties.size(); ++i)
      row.cells.push_back(readCell(*statement, static_cast<int>(i + 1)));
    return row;
  } catch (...) {
    rethrowAsError("cannot read " + schema.name);
  }
}

// Rows are read one at a time as the visitor takes them, so a limited search stops reading once
// the visitor returns false. What the visitor throws ends the query and passes through
// rethrowAsError like any other failure.
void Database::selectRows(const QueryPlan& query, const std::function<bool(Row&&)>& visitor) {
  const Schema& schema = impl_->schemas.at(query.collection);
  validateQuery(schema, query);
  try {
    StatementLease statement(*impl_, sql::select(schema, query, false));
    bindConditions(*statement, query);
    while (statement->executeStep()) {
      Row row;
      row.key = statement->getColumn(0).getInt64();
      row.cells.reserve(schema.properties.size());
      for (std::size_t i = 0; i < schema.properties.size(); ++i) {
        row.cells.push_back(readCell(*statement, static_cast<int>(i + 1)));
      }
      if (!visitor(std::move(row))) break;
    }
  } catch (...) {
    rethrowAsError("cannot query " + schema.name);
  }
}

void Database::reportUnreadable(std::size_t collection, std::int64_t key, const std::exception& error) const {
  // The key is a hash of the record's id, so the line can point to the record without giving the
  // id itself.
  logger().warning("skipping a stored record of " + impl_->schemas.at(collection).name +
                       " that cannot be read (key " + std::to_string(key) + ")",
                   error.what());
}

}  // namespace murmel::objectdb
