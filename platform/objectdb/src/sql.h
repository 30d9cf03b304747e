#pragma once
// SQL text for the collections. Identifiers come from our own schemas and are always quoted; values are
// always bound, never written into the text.

#include <string>
#include <string_view>

#include "murmel/objectdb/database.h"
#include "murmel/objectdb/schema.h"

namespace murmel::objectdb::sql {

inline constexpr std::string_view kKeyColumn = "_key";

[[nodiscard]] std::string quote(std::string_view identifier);
[[nodiscard]] std::string columnType(PropertyType type);
[[nodiscard]] std::string createTable(const Schema& schema);
[[nodiscard]] std::string createIndex(const Schema& schema, const std::string& property);
[[nodiscard]] std::string selectColumns(const Schema& schema);  // "_key", then every property in order
[[nodiscard]] std::string put(const Schema& schema);
[[nodiscard]] std::string deleteByKey(const Schema& schema);
[[nodiscard]] std::string getByKey(const Schema& schema);
[[nodiscard]] std::string deleteAll(const Schema& schema);
// SELECT (or COUNT) text of a query; its parameters are the condition values in order.
[[nodiscard]] std::string select(const Schema& schema, const QueryPlan& query, bool countOnly);

}  // namespace murmel::objectdb::sql
