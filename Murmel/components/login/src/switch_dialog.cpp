/*
 * Shows the saved accounts in a dialog where the user can switch to one, delete one or sign in
 * with a new one. SwitchDialog listens to the saved accounts and rebuilds its rows from them; a
 * row or its delete button opens a confirmation, and the work starts only from there. The
 * confirmations hold the switch dialog weakly and close it through its route, at once for a switch
 * but only after a successful write for a deletion.
 */
#include "murmel/login/switch_dialog.h"

#include <glibmm/extraclassinit.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "murmel/authentication/authentication.h"
#include "murmel/authentication/login_users.h"
#include "murmel/l10n/s.h"
#include "murmel/login/account_switch.h"
#include "murmel/login/login.h"
#include "murmel/services/alert_dialog.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/picture_loader.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/widgets/activation_keys.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/nested_control.h"
#include "ulo/widgets/screen_reader_control.h"

namespace murmel {
namespace {

Gtk::Label* label(const std::string& text, const char* cssClass) {
  auto* out = Gtk::make_managed<Gtk::Label>(text);
  out->get_style_context()->add_class(cssClass);
  out->set_xalign(0);
  out->set_ellipsize(Pango::ELLIPSIZE_END);
  return out;
}

// An account's row: to a screen reader a button named by the account, whose action switches to it (the
// signed-in account's row has nothing to press).
class AccountRow : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  // The type name gives these rows a GObject type of their own, so the extra class setup applies
  // to them and not to every event box. ExtraClassInit has to stand before Gtk::EventBox in the
  // base list, because the setup must be registered before the type is created.
  AccountRow()
      : Glib::ObjectBase("MurmelAccountRow"),
        Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::container)) {}
};

}  // namespace

SwitchDialog::SwitchDialog(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), list_(Gtk::ORIENTATION_VERTICAL, 2) {
  set_name("SwitchDialog");
  // Read once, so rows rebuilt later are still compared with the account that was signed in when
  // the dialog was made. It stays empty when there was none.
  if (const UserData* user = container.read(authenticationStateProvider).user()) currentUserId_ = user->id;
  ulo::readAsDialog(*this, S().switchAccount());
  const ulo::ThemeData theme = container.read(brindleThemeProvider).themeData();
  // The route is looked up when a button is pressed: during construction the dialog has not been
  // opened in one yet.
  const auto close = [this] {
    if (auto route = DialogRoute::of(*this)) route->close();
  };
  ulo::UloDialogOptions options;
  options.title = S().switchAccount();
  // The dialog shows the member list_ itself, so rebuild can change the rows later without
  // touching the dialog around them.
  options.content = &list_;
  options.actions = {ulo::UloButton::text(theme, nullptr, S().cancel(), close),
                     ulo::UloButton::elevated(theme, S().LoginNew(), [this, close] {
                       // Nothing here waits for the sign-out; the dialog closes while it is still
                       // under way.
                       async::fireAndForget(container_.read(logoutProvider)->logout());
                       close();
                     })};
  auto* dialog = Gtk::make_managed<ulo::UloDialog>(theme, std::move(options));
  dialog->contentArea().set_propagate_natural_width(true);  // the list's width reaches the dialog
  pack_start(*dialog, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  watching_ = container.listen(
      loginUsersProvider, [this](const std::vector<db::LoginUser>& accounts) { rebuild(accounts); }, true);
}

// Raises only the natural width. The minimum stays that of the rows, so the list can still be made
// narrower.
void SwitchDialog::AccountList::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  // As wide as the dialog allows, which is narrower in a narrow window.
  natural = std::max(natural, ulo::UloDialog::kMaxWidth);
}

// Replaces all rows, in the order of accounts; an empty list leaves no rows. The old rows are
// managed widgets, so taking them out of the list also destroys them.
void SwitchDialog::rebuild(const std::vector<db::LoginUser>& accounts) {
  for (Gtk::Widget* child : list_.get_children()) list_.remove(*child);
  for (const db::LoginUser& account : accounts) {
    // Without the check for an empty id, an account with an empty id would be marked as current
    // when nobody is signed in. With no current account, each row offers both switching and
    // deletion.
    const bool current = !currentUserId_.empty() && account.id() == currentUserId_;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_border_width(8);
    const std::string name = account.name.value_or("");
    // The stored profile picture; an account without one keeps the picture's room, empty.
    auto* avatar = Gtk::make_managed<ulo::BrindleCircleAvatar>(*container_.read(pictureLoaderProvider),
                                                               account.icon.value_or(""), 15);
    avatar->set_size_request(30, 30);
    avatar->set_valign(Gtk::ALIGN_CENTER);
    avatar->set_name("account-picture");
    row->pack_start(*avatar, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    texts->pack_start(*label(name, "title-medium"), Gtk::PACK_SHRINK);
    texts->pack_start(*label("@" + account.screenName.value_or(""), "body-small"), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* trailing = Gtk::make_managed<Gtk::Button>();
    trailing->set_relief(Gtk::RELIEF_NONE);
    trailing->get_style_context()->add_class("circular");
    trailing->set_valign(Gtk::ALIGN_CENTER);
    // The current account's button gets no click handler, so that account can't be deleted from
    // this list.
    if (current) {
      trailing->set_name("current-account");
      trailing->set_image_from_icon_name(std::string(ulo::iconName(ulo::UloIcon::personOutline)), Gtk::ICON_SIZE_BUTTON);
      // It only marks the account signed in: read as that account.
      ulo::nameForScreenReader(*trailing, name);
    } else {
      trailing->set_name("delete-account");
      trailing->set_image_from_icon_name("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON);
      ulo::nameControl(*trailing, S().delete_());
      trailing->get_style_context()->add_class("error-text");
      // The handler keeps its own copy of the account, as the reference from the loop is not good
      // beyond this call. The route is again looked up at the click.
      trailing->signal_clicked().connect([this, account] {
        deleteUserAlertDialog(container_, account, DialogRoute::of(*this));
      });
    }
    row->pack_end(*trailing, Gtk::PACK_SHRINK);
    auto* tap = Gtk::make_managed<AccountRow>();
    tap->set_name("account-" + account.id());
    ulo::nameForScreenReader(*tap, name);
    tap->get_style_context()->add_class("account-row");
    tap->add(*row);
    if (!current) {
      // A row that switches takes the keyboard focus and answers Enter and Space, as list rows do.
      tap->set_can_focus(true);
      tap->add_events(Gdk::KEY_PRESS_MASK);
      tap->get_style_context()->add_class("list-tile");
      // One action serves the screen reader, the mouse and the keyboard, so all three lead to the
      // same confirmation.
      const auto ask = [this, account] { switchUserAlertDialog(container_, account, DialogRoute::of(*this)); };
      ulo::readAsControl(*tap, name, {ATK_ROLE_PUSH_BUTTON, ask});
      tap->signal_button_release_event().connect([ask, tap](GdkEventButton* event) {
        // The delete button on the row has asked its own question.
        if (event->button != 1 || ulo::onNestedControl(event, *tap)) return false;
        ask();
        return true;
      });
      tap->signal_key_press_event().connect([ask](GdkEventKey* event) {
        if (!ulo::isActivationKey(event->keyval)) return false;
        ask();
        return true;
      });
    }
    list_.pack_start(*tap, Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start hidden, and the constructor's show_all doesn't reach rows that are added
  // after it.
  list_.show_all();
}

// Asks before switching. The dialog pointer may be null: the weak pointer then locks to nothing
// and only the confirmation is closed.
void switchUserAlertDialog(state::ProviderContainer& container, const db::LoginUser& account,
                           std::shared_ptr<DialogRoute> dialog) {
  // The callback runs after this function has returned, so it holds a pointer to the container,
  // which must outlive the confirmation, and a copy of the account, whose original may belong to a
  // row that has since been rebuilt.
  state::ProviderContainer* c = &container;
  std::weak_ptr<DialogRoute> switchDialog = dialog;
  (void)showAlertDialog(container, S().ConfirmAccountSwitch(), S().ConfirmAccountSwitchDesc(account.name.value_or("")),
        S().confirm(), false, [c, account, switchDialog](const std::shared_ptr<DialogRoute>& self) {
          // Both dialogs close before the switch starts, so its outcome can't keep them open,
          // unlike a deletion's.
          self->close();
          if (auto open = switchDialog.lock()) open->close();
          async::spawn(switchAccount(*c, account));
        });
}

// Asks before deleting, with the same captures as the switch: the container by pointer, the
// account by copy and the switch dialog weakly.
void deleteUserAlertDialog(state::ProviderContainer& container, const db::LoginUser& account,
                           std::shared_ptr<DialogRoute> dialog) {
  state::ProviderContainer* c = &container;
  std::weak_ptr<DialogRoute> switchDialog = dialog;
  (void)showAlertDialog(container, S().ConfirmAccountDeletion(), S().ConfirmAccountDeletionDesc(account.name.value_or("")),
        S().delete_(), true, [c, account, switchDialog](const std::shared_ptr<DialogRoute>& self) {
          // The dialogs close once the account is deleted; a failed write leaves both open.
          std::weak_ptr<DialogRoute> confirmation = self;
          // Both routes are held weakly while the write runs, so either dialog may be closed by
          // the user in the meantime; lock then gives null and that close is skipped.
          async::start(c->read(loginUsersProvider.notifier()).deleteUser(account.id()),
                       [confirmation, switchDialog](async::Outcome<void> outcome) {
                         if (!outcome.ok()) {
                           // No caller awaits this task, so the error is reported here or it would
                           // be lost.
                           async::reportUncaught(outcome.error());
                           return;
                         }
                         if (auto open = confirmation.lock()) open->close();
                         if (auto open = switchDialog.lock()) open->close();
                       });
        });
}

std::shared_ptr<DialogRoute> showSwitchDialog(state::ProviderContainer& container) {
  DialogOptions options;
  options.framed = false;  // the toolkit's dialog brings its own surface
  return container.read(dialogServiceProvider)->open(*Gtk::make_managed<SwitchDialog>(container), options);
}

}  // namespace murmel
