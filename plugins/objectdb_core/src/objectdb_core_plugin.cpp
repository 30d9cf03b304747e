/*
 * Provides the SQLite library through the plug-in interface: its version string, and database
 * connections that the caller owns and closes by destroying them.
 */
#include "plugins/objectdb_core.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

class SqliteCore final : public ObjectDbCore {
 public:
  [[nodiscard]] std::string sqliteVersion() const override { return sqlite3_libversion(); }
  [[nodiscard]] std::unique_ptr<SQLite::Database> open(const std::filesystem::path& file) override {
    // Without OPEN_CREATE a missing file would be an error; a missing parent folder still is.
    return std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  }
};

}  // namespace

void registerObjectDbCorePlugin(engine::Registrar& registrar) {
  registrar.provide<ObjectDbCore>(std::make_shared<SqliteCore>());
}

}  // namespace plugins
