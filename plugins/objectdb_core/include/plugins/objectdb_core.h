#pragma once
// The object database's native core: SQLite.

#include <filesystem>
#include <memory>
#include <string>

#include "plugins/registration.h"

namespace SQLite {
class Database;
}

namespace plugins {

inline constexpr std::string_view kObjectDbCorePluginName = "ObjectDbCorePlugin";

class ObjectDbCore {
 public:
  virtual ~ObjectDbCore() = default;
  // The version of the SQLite library in use, e.g. "3.40.1".
  [[nodiscard]] virtual std::string sqliteVersion() const = 0;
  // Opens (creating when missing) the database file. Throws SQLite::Exception when it cannot.
  [[nodiscard]] virtual std::unique_ptr<SQLite::Database> open(const std::filesystem::path& file) = 0;
};

void registerObjectDbCorePlugin(engine::Registrar& registrar);

}  // namespace plugins
