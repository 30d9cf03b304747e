#pragma once
// A block list whose read fails part-way: list "L" holds the authors 42 and 43, and reading the row of 43
// fails (its name is not valid JSON), after 42 was matched.

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>

#include "murmel/db/local_database.h"

namespace murmel::timeline {

inline void storeBlockListFailingAt43(db::LocalDatabase& database, const std::filesystem::path& dir) {
  database.write([&] {
    database.blackUserLists().put({std::string("L"), std::string("owner"), std::string("o"), std::string("77"),
                                   db::BlackUserListStatueEnum::open, std::nullopt, std::nullopt});
    database.blackUsers().put({std::string("Ada"), std::string("42"), std::string("ada"), std::string("77")});
    database.blackUsers().put({std::string("Bob"), std::string("43"), std::string("bob"), std::string("77")});
  });
  SQLite::Database raw((dir / "default.sqlite").string(), SQLite::OPEN_READWRITE);
  raw.exec(R"(ALTER TABLE "BlackUser" RENAME TO "BlackUserRows";
              CREATE VIEW "BlackUser" AS SELECT "_key", "userId", "screenName", "listId", "id",
                CASE WHEN "userId" = '43' THEN json('{') ELSE "name" END AS "name" FROM "BlackUserRows")");
}

}  // namespace murmel::timeline
