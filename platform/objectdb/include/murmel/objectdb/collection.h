#pragma once
// Typed collections and queries over a `Database`.
//
// A record kind supplies a `CollectionSchema<T>`: the schema and its converter (writer, reader and
// single-property reader). The schema object must outlive the database (keep it in a function-local
// static). Record-specific query methods live in a class derived from `BasicQuery`:
//
//   class BookQuery : public BasicQuery<Book, BookQuery> {
//    public:
//     using BasicQuery::BasicQuery;
//     BookQuery& titleEqualTo(std::string t) { return equalTo(1, std::move(t)); }
//   };
//   Collection<Book, BookQuery> books(*db, bookSchema());
//   db->write([&] { books.put(book); });
//   auto found = books.where().titleEqualTo("Emma").findFirst();
//
// A stored record that cannot be read is skipped and logged; it never fails a query.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "murmel/objectdb/database.h"
#include "murmel/objectdb/key.h"

namespace murmel::objectdb {

template <class T>
struct Converter {
  std::int64_t (*serialize)(const T& record, Writer& writer);  // writes every property, returns the key
  T (*deserialize)(const Reader& reader);
  PropertyValue (*deserializeProp)(const Reader& reader, int property);
};

template <class T>
struct CollectionSchema {
  Schema schema;
  Converter<T> converter;
};

namespace detail {

// Reads one row; an unreadable row is reported and gives no value.
template <class T>
std::optional<T> readRow(Database& db, const CollectionSchema<T>& cs, std::size_t collection,
                         const Row& row) {
  try {
    return cs.converter.deserialize(Reader(cs.schema.name, row.cells));
  } catch (const std::exception& error) {
    db.reportUnreadable(collection, row.key, error);
    return std::nullopt;
  }
}

template <class T>
std::vector<T> findAll(Database& db, const CollectionSchema<T>& cs, const QueryPlan& plan,
                       std::optional<std::size_t> limit) {
  std::vector<T> out;
  if (limit && *limit == 0) return out;
  db.selectRows(plan, [&](Row&& row) {
    if (auto record = readRow(db, cs, plan.collection, row)) out.push_back(std::move(*record));
    return !limit || out.size() < *limit;
  });
  return out;
}

}  // namespace detail

template <class T, class Self>
class BasicQuery {
 public:
  BasicQuery(Database& db, const CollectionSchema<T>& cs, std::size_t collection) : db_(&db), cs_(&cs) {
    plan_.collection = collection;
  }

  // Property `property` equals `value` (texts compare case-sensitively; a null cell matches absent).
  Self& equalTo(int property, Cell value) {
    plan_.addCondition(Condition::Kind::equalTo, property, std::move(value));
    return self();
  }
  Self& equalTo(int property, const std::optional<std::string>& value) {
    return equalTo(property, value ? Cell(*value) : Cell(std::monostate{}));
  }
  Self& equalTo(int property, const std::string& value) { return equalTo(property, Cell(value)); }
  Self& equalTo(int property, const char* value) { return equalTo(property, Cell(std::string(value))); }
  // Property `property` contains `text` anywhere, case-sensitively; absent never matches.
  Self& contains(int property, std::string text) {
    plan_.addCondition(Condition::Kind::contains, property, Cell(std::move(text)));
    return self();
  }
  Self& sortBy(int property, Sort order = Sort::asc) {
    plan_.sorts.push_back({property, order});
    return self();
  }

  [[nodiscard]] std::optional<T> findFirst() const {
    auto all = detail::findAll(*db_, *cs_, plan_, 1);
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
  }
  [[nodiscard]] std::vector<T> findAll(std::optional<std::size_t> limit = std::nullopt) const {
    return detail::findAll(*db_, *cs_, plan_, limit);
  }
  [[nodiscard]] std::size_t count() const { return db_->countRows(plan_); }

  // The result list now and after every committed change of the collection (see watch.h).
  [[nodiscard]] Watch watch(std::function<void(std::vector<T>)> listener) const {
    std::weak_ptr<Database> weak = db_->weak_from_this();
    const CollectionSchema<T>* cs = cs_;
    return db_->watch(plan_.collection, [weak, cs, plan = plan_, listener = std::move(listener)] {
      if (auto db = weak.lock()) listener(detail::findAll(*db, *cs, plan, std::nullopt));
    });
  }

  [[nodiscard]] const QueryPlan& plan() const { return plan_; }

 private:
  Self& self() { return static_cast<Self&>(*this); }

  Database* db_;
  const CollectionSchema<T>* cs_;
  QueryPlan plan_;
};

template <class T>
class Query : public BasicQuery<T, Query<T>> {
 public:
  using BasicQuery<T, Query<T>>::BasicQuery;
};

template <class T, class Q = Query<T>>
class Collection {
 public:
  Collection(Database& db, const CollectionSchema<T>& cs)
      : db_(&db), cs_(&cs), index_(db.collectionIndex(cs.schema.name)) {}

  // Insert or replace by the key of the record's id. Only inside a write transaction.
  void put(const T& record) {
    Writer writer(cs_->schema.properties.size());
    const std::int64_t key = cs_->converter.serialize(record, writer);
    db_->putRow(index_, key, writer.cells());
  }
  void putAll(const std::vector<T>& records) {
    for (const T& record : records) put(record);
  }
  // Whether a record was deleted. Only inside a write transaction.
  bool delete_(std::string_view id) { return db_->deleteRow(index_, recordKey(id)); }
  void clear() { db_->clearCollection(index_); }

  [[nodiscard]] std::size_t count() const { return db_->countRows(QueryPlan{index_, {}, {}}); }
  [[nodiscard]] std::optional<T> get(std::string_view id) const {
    auto row = db_->getRow(index_, recordKey(id));
    if (!row) return std::nullopt;
    return detail::readRow(*db_, *cs_, index_, *row);
  }
  [[nodiscard]] Q where() const { return Q(*db_, *cs_, index_); }

  [[nodiscard]] const Schema& schema() const { return cs_->schema; }
  [[nodiscard]] const Converter<T>& converter() const { return cs_->converter; }
  [[nodiscard]] Database& database() const { return *db_; }

 private:
  Database* db_;
  const CollectionSchema<T>* cs_;
  std::size_t index_;
};

}  // namespace murmel::objectdb
