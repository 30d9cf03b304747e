/*
 * Shows a dialog with a search field above a column of radio rows and reports the key of the row
 * clicked. Each change of the text empties the column and asks the caller's rows function for the
 * rows again, so the filtering is the caller's, usually by way of choiceMatches. A shared State
 * ties the parts together: the closure given to showUloDialog owns it, while the handlers of the
 * field and the rows hold it weakly.
 */
#include "murmel/settings/choice_dialog.h"

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"

namespace murmel {

// Looks for the text anywhere in the key or the label, with case folded for non-ASCII letters too.
// "EN" thus finds the key "en" and also the label "French".
bool choiceMatches(const std::string& search, const std::string& key, const std::string& label) {
  if (search.empty()) return true;
  const Glib::ustring wanted = Glib::ustring(search).lowercase();
  return Glib::ustring(key).lowercase().find(wanted) != Glib::ustring::npos ||
         Glib::ustring(label).lowercase().find(wanted) != Glib::ustring::npos;
}

std::shared_ptr<ulo::UloOpenDialog> showChoiceDialog(Gtk::Widget& from, const ulo::ThemeData& theme,
                                                     ChoiceDialogOptions options) {
  // The dialog may outlive the page that opened it by a turn of the loop: it keeps what it uses.
  struct State {
    ulo::ThemeData theme;
    ChoiceDialogOptions options;
    Gtk::Box* column = nullptr;
    // Weak, since the open dialog's closure already holds the State: a strong handle back could
    // keep both alive.
    std::weak_ptr<ulo::UloOpenDialog> open;
  };
  auto state = std::make_shared<State>(State{theme, std::move(options), nullptr, {}});
  const double base = ulo::UloSpacingThemeExtension::spacing(state->theme).base;

  auto* field = Gtk::make_managed<Gtk::Entry>();
  field->set_name("choice-search");
  field->set_placeholder_text(state->options.hint);
  field->set_margin_start(static_cast<int>(base));
  field->set_margin_end(static_cast<int>(base));
  field->set_margin_top(static_cast<int>(base));
  field->set_margin_bottom(static_cast<int>(base));
  state->column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  state->column->set_name("choice-rows");

  const auto fill = [weak = std::weak_ptr<State>(state)](const std::string& search) {
    auto s = weak.lock();
    if (!s) return;
    ulo::destroyChildren(*s->column);
    for (const Choice& row : s->options.rows(search)) {
      auto* tile = Gtk::make_managed<ulo::UloRadioTile>(s->theme, row.key == s->options.selectedKey, row.label, "",
                                                        [weak, key = row.key] {
                                                          // Locked for the whole click, so the options outlast
                                                          // the closing of the dialog and onChosen can still
                                                          // be called after it.
                                                          auto self = weak.lock();
                                                          if (!self) return;
                                                          // Haptic feedback has no desktop counterpart.
                                                          if (auto open = self->open.lock()) open->close();
                                                          if (self->options.onChosen) self->options.onChosen(key);
                                                        });
      tile->set_name("choice:" + row.key);
      s->column->pack_start(*tile, Gtk::PACK_SHRINK);
    }
    s->column->show_all();
  };
  // Filled before the signal is connected: the dialog opens with the rows for an empty search.
  fill("");
  field->signal_changed().connect([field, fill] { fill(field->get_text()); });

  ulo::UloDialogOptions dialogOptions;
  dialogOptions.title = state->options.title;
  dialogOptions.fixedContent = field;
  dialogOptions.content = state->column;
  auto* dialog = Gtk::make_managed<ulo::UloDialog>(state->theme, dialogOptions);
  dialog->set_name("choice-dialog");
  auto open = ulo::showUloDialog(from, *dialog, [state] {});  // the closure keeps the state while open
  // Set once the dialog is shown; the rows reach it through the State when clicked, so they could
  // be built before it existed.
  state->open = open;
  if (open) field->grab_focus();
  return open;
}

}  // namespace murmel
