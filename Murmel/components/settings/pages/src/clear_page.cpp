/*
 * Shows how many offline bookmarks are stored, with a button that empties the bookmarks and the
 * frameTemps cache. The button runs clearCaches, takes the count it returns as the new count_,
 * reports success and writes the count into the row's subtitle.
 */
#include "murmel/settings/clear_page.h"

#include "murmel/l10n/s.h"
#include "murmel/services/toast_utils.h"
#include "murmel/timeline/local_database_provider.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

std::size_t offlineBookmarkCount(const db::LocalDatabase& database) { return database.bookMarks().count(); }

// The count is taken inside the same write, after both clears, so the page needs no second query.
// It covers the bookmarks alone, not frameTemps.
std::size_t clearCaches(const db::LocalDatabase& database) {
  std::size_t left = 0;
  database.write([&] {
    database.bookMarks().clear();
    database.frameTemps().clear();
    left = database.bookMarks().count();
  });
  return left;
}

ClearPage::ClearPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, S::current().clearCache(), "ClearPage") {
  count_ = offlineBookmarkCount(container_.read(timeline::localDatabaseProvider));
  ulo::UloListTileOptions options;
  options.titleText = S::current().clearOfflineBookMarks();
  options.subtitleText = S::current().countBookMarks(std::to_string(count_));
  options.leading = settingsIcon(ulo::UloIcon::database);
  auto* bin = ulo::UloButton::card(theme(), settingsIcon(ulo::UloIcon::delete_), "", [this] { clear(); });
  bin->set_name("clear-button");
  ulo::nameControl(*bin, S::current().clearCache());
  options.trailing = bin;
  auto* card = Gtk::make_managed<ulo::UloListCard>(theme(), std::move(options));
  // Points into the card, which the page holds; clear() and show() use it later to change the
  // subtitle in place.
  row_ = &card->tile();
  if (row_->titleLabel() != nullptr) row_->titleLabel()->get_style_context()->add_class("title-medium");
  append(*card);
  show_all();
}

void ClearPage::clear() {
  // Both caches go together or neither does; a failure is reported as any other and the count stays.
  count_ = clearCaches(container_.read(timeline::localDatabaseProvider));
  ToastUtils::showInfoToast(S::current().clearSuccess());
  show();
}

void ClearPage::show() {
  if (row_->subtitleLabel() != nullptr) row_->subtitleLabel()->set_text(S::current().countBookMarks(std::to_string(count_)));
}

}  // namespace murmel
