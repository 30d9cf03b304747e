/*
 * Builds the SQL text for a collection from its schema. Each collection is one table: the key
 * column first, then a column per property in schema order. selectColumns sets that order for
 * reads and for put alike, so values can be bound and read by position.
 */
#include "sql.h"

#include <variant>

namespace murmel::objectdb::sql {

// Inner quotes are doubled, as SQL asks: a"b becomes "a""b".
std::string quote(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string columnType(PropertyType type) {
  switch (type) {
    case PropertyType::string:
      return "TEXT";
    case PropertyType::double_:
      return "REAL";
    case PropertyType::long_:
    case PropertyType::dateTime:
    case PropertyType::byte:
    case PropertyType::bool_:
      return "INTEGER";
  }
  return "BLOB";
}

std::string createTable(const Schema& schema) {
  // INTEGER PRIMARY KEY makes this column SQLite's own rowid, so a lookup by key needs no extra
  // index.
  std::string out = "CREATE TABLE IF NOT EXISTS " + quote(schema.name) + " (" + quote(kKeyColumn) +
                    " INTEGER PRIMARY KEY NOT NULL";
  for (const Property& p : schema.properties) out += ", " + quote(p.name) + " " + columnType(p.type);
  return out + ")";
}

std::string createIndex(const Schema& schema, const std::string& property) {
  return "CREATE INDEX IF NOT EXISTS " + quote(schema.name + "_" + property) + " ON " + quote(schema.name) +
         " (" + quote(property) + ")";
}

std::string selectColumns(const Schema& schema) {
  std::string out = quote(kKeyColumn);
  for (const Property& p : schema.properties) out += ", " + quote(p.name);
  return out;
}

// The first ? is the key, so property number n binds at n + 1; two properties give (?, ?, ?).
// REPLACE removes a row with the same key first, so nothing of the old record survives.
std::string put(const Schema& schema) {
  std::string out =
      "INSERT OR REPLACE INTO " + quote(schema.name) + " (" + selectColumns(schema) + ") VALUES (?";
  for (std::size_t i = 0; i < schema.properties.size(); ++i) out += ", ?";
  return out + ")";
}

std::string deleteByKey(const Schema& schema) {
  return "DELETE FROM " + quote(schema.name) + " WHERE " + quote(kKeyColumn) + " = ?";
}

std::string getByKey(const Schema& schema) {
  return "SELECT " + selectColumns(schema) + " FROM " + quote(schema.name) + " WHERE " + quote(kKeyColumn) +
         " = ?";
}

std::string deleteAll(const Schema& schema) {
  return "DELETE FROM " + quote(schema.name);
}

std::string select(const Schema& schema, const QueryPlan& query, bool countOnly) {
  std::string out = countOnly ? "SELECT COUNT(*)" : "SELECT " + selectColumns(schema);
  out += " FROM " + quote(schema.name);
  bool first = true;
  for (const Condition& c : query.conditions) {
    const std::string column = quote(schema.property(c.property).name);
    out += first ? " WHERE " : " AND ";
    first = false;
    if (c.kind == Condition::Kind::contains) {
      // instr() compares bytes, so the match is case-sensitive (LIKE would not be); null never matches.
      out += "instr(" + column + ", ?) > 0";
    } else if (std::holds_alternative<std::monostate>(c.value)) {
      // In SQL, = with null is never true, so null needs its own test. This form has no ?, so
      // whoever binds the values must skip this condition.
      out += column + " IS NULL";
    } else {
      out += column + " = ?";
    }
  }
  if (countOnly) return out;
  out += " ORDER BY ";
  for (const SortOrder& s : query.sorts) {
    out += quote(schema.property(s.property).name) + (s.order == Sort::desc ? " DESC, " : " ASC, ");
  }
  // The key comes last as a tie-breaker: rows with equal sort values keep a fixed order, and the
  // ORDER BY stays valid when there are no sorts.
  return out + quote(kKeyColumn) + " ASC";
}

}  // namespace murmel::objectdb::sql
