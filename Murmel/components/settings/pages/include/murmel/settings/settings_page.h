#pragma once
// The settings page: one card of entries, each opening a settings page (theme, media, font size,
// timeline, home tabs, action buttons, translation, language, clear cache, about), and below them the
// "Switch account" row that opens the account switch dialog. A click on the card's header folds every
// row away; the next visit shows them again.

#include <functional>
#include <string>
#include <vector>

#include "murmel/settings/settings_frame.h"
#include "ulo/widgets/controls.h"

namespace murmel {

struct SettingsEntry {
  ulo::UloIcon icon;
  std::function<std::string()> title;  // read when the page is built (the interface language may change)
  std::string route;                   // a named route below "/a"
  bool push = false;                   // push above the settings page; otherwise go to the route's location
};

// The entries in the order the card lists them.
[[nodiscard]] const std::vector<SettingsEntry>& settingsEntries();

class SettingsPage : public SettingsPageFrame {
 public:
  explicit SettingsPage(state::ProviderContainer& container);

  [[nodiscard]] ulo::ExpansionCard& card() { return *card_; }
  // The rows in card order, "Switch account" last.
  [[nodiscard]] const std::vector<ulo::UloListTile*>& rows() const { return rows_; }

 private:
  void open(const SettingsEntry& entry);

  ulo::ExpansionCard* card_ = nullptr;
  std::vector<ulo::UloListTile*> rows_;
};

// "Machine Learning": an app bar and nothing else (no entry leads to it).
class MLSettingsPage : public SettingsPageFrame {
 public:
  explicit MLSettingsPage(state::ProviderContainer& container)
      : SettingsPageFrame(container, "Machine Learning", "MLSettingsPage") {
    show_all();  // the frame shows nothing of itself: each page shows what it built
  }
};

}  // namespace murmel
