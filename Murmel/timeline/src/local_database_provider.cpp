#include "murmel/timeline/local_database_provider.h"

#include <stdexcept>

#include "murmel/startup/app_globals.h"

namespace murmel::timeline {

const state::Provider<db::LocalDatabase> localDatabaseProvider(
    [](state::Ref&) {
      if (!appGlobals().database) throw std::logic_error("the database is not open");
      return *appGlobals().database;
    },
    {.name = "LocalDatabaseProvider"});

}  // namespace murmel::timeline
