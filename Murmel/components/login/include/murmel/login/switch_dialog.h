#pragma once
// The account switch dialog, in the toolkit's dialog: the stored accounts, the signed-in one marked;
// another account can be switched to or deleted (each after a confirmation), or a further account
// signed in.
//
//   showSwitchDialog(container);   // above all pages; a click outside closes it

#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "murmel/db/login_user.h"
#include "murmel/services/overlay_host.h"
#include "murmel/state/container.h"
#include "murmel/state/subscription.h"

namespace murmel {

class SwitchDialog : public Gtk::Box {
 public:
  explicit SwitchDialog(state::ProviderContainer& container);

 private:
  void rebuild(const std::vector<db::LoginUser>& accounts);

  // The rows, in the toolkit's dialog.
  class AccountList : public Gtk::Box {
   public:
    using Gtk::Box::Box;

   protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  };

  state::ProviderContainer& container_;
  AccountList list_;
  std::string currentUserId_;  // read when the dialog is built
  state::Subscription watching_;
};

// The confirmations, above the switch dialog; `dialog` is the switch dialog's route, closed with them.
void switchUserAlertDialog(state::ProviderContainer& container, const db::LoginUser& account,
                           std::shared_ptr<DialogRoute> dialog);
void deleteUserAlertDialog(state::ProviderContainer& container, const db::LoginUser& account,
                           std::shared_ptr<DialogRoute> dialog);

std::shared_ptr<DialogRoute> showSwitchDialog(state::ProviderContainer& container);

}  // namespace murmel
