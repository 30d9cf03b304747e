#pragma once
// "Clear cache": how many offline bookmarks are stored (of every account), and one button that empties
// the offline bookmarks and the cached tweet heights together, in one write transaction. Nothing else
// stored is touched.

#include <cstddef>

#include "murmel/db/local_database.h"
#include "murmel/settings/settings_frame.h"
#include "ulo/widgets/controls.h"

namespace murmel {

// How many offline bookmarks are stored, of every account.
[[nodiscard]] std::size_t offlineBookmarkCount(const db::LocalDatabase& database);
// Empties the offline bookmarks and the cached tweet heights in one write transaction (both or neither)
// and gives the bookmark count after it. Fails with the database's error.
std::size_t clearCaches(const db::LocalDatabase& database);

class ClearPage : public SettingsPageFrame {
 public:
  explicit ClearPage(state::ProviderContainer& container);

  [[nodiscard]] std::size_t count() const { return count_; }
  [[nodiscard]] ulo::UloListTile& row() { return *row_; }
  // The trailing button's action.
  void clear();

 private:
  void show();

  std::size_t count_ = 0;
  ulo::UloListTile* row_ = nullptr;
};

}  // namespace murmel
