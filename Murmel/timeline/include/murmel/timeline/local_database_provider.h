#pragma once
// "LocalDatabaseProvider": the object database opened at start-up, for the notifiers that read block
// lists and keep offline copies. Tests override it with a database in a temporary folder.

#include "murmel/db/local_database.h"
#include "murmel/state/providers.h"

namespace murmel::timeline {

extern const state::Provider<db::LocalDatabase> localDatabaseProvider;

}  // namespace murmel::timeline
