#pragma once
// The searchable choice dialogs of the language pages: a text field above a list of radio rows that keeps
// the rows whose key or label contains the typed text (case does not matter); choosing a row closes the
// dialog and reports the row's key. Escape or a click outside closes it without a choice.

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ulo/theme/theme_data.h"
#include "ulo/widgets/dialog_host.h"

namespace murmel {

struct Choice {
  std::string key;
  std::string label;
  bool operator==(const Choice&) const = default;
};

// Whether `search` (lower-cased) is contained in the lower-cased key or label; "" matches every row.
[[nodiscard]] bool choiceMatches(const std::string& search, const std::string& key, const std::string& label);

struct ChoiceDialogOptions {
  std::string title;
  std::string hint;                                                    // the field's placeholder
  std::function<std::vector<Choice>(const std::string& search)> rows;  // asked again on every change
  std::string selectedKey;                                             // the marked row
  std::function<void(const std::string& key)> onChosen;
};

// Opens the dialog on the dialog host of `from`'s window; null when there is none.
std::shared_ptr<ulo::UloOpenDialog> showChoiceDialog(Gtk::Widget& from, const ulo::ThemeData& theme,
                                                     ChoiceDialogOptions options);

}  // namespace murmel
