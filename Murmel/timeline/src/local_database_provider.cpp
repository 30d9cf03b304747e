/*
 * Provides the local database held by the app globals, and throws std::logic_error when it is read
 * while no database is open.
 */
#include "murmel/timeline/local_database_provider.h"

#include <stdexcept>

#include "murmel/startup/app_globals.h"

namespace murmel::timeline {

const state::Provider<db::LocalDatabase> localDatabaseProvider(
    [](state::Ref&) {
      const auto& database = appGlobals().localDatabase();
      if (!database) throw std::logic_error("the database is not open");
      return *database;
    },
    {.name = "LocalDatabaseProvider"});

}  // namespace murmel::timeline
