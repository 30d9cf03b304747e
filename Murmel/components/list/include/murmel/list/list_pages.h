#pragma once
// The lists page (the signed-in account's lists as cards; a card opens its list, or hands the list to
// whoever opened the page to pick one) and a list's members page (the paged user list).
//
//   auto* lists = Gtk::make_managed<ListShowPage>(container, theme, userId, [](const TwitterListData& l) { ... });
//   auto* members = Gtk::make_managed<ListMembersPage>(container, theme, listId, "Friends");

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/data/user_data.h"
#include "murmel/list/list_show.h"
#include "murmel/state/container.h"
#include "murmel/user_rows/paginated_users_page.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"

namespace murmel::list {

using OnListSelected = std::function<void(const data::TwitterListData&)>;

// One list: its picture, name (with a padlock when private), description, owner and pin.
class TwitterListCard : public Gtk::Box {
 public:
  TwitterListCard(state::ProviderContainer& container, const ulo::ThemeData& theme, const data::TwitterListData& list,
                  std::function<void()> onTap);
  [[nodiscard]] ulo::UloListTile& tile() { return *tile_; }
  [[nodiscard]] bool showsLock() const { return lock_; }
  [[nodiscard]] bool showsPicture() const { return picture_; }
  [[nodiscard]] bool showsOwner() const { return owner_; }

 private:
  ulo::UloListTile* tile_ = nullptr;
  bool lock_ = false;
  bool picture_ = false;
  bool owner_ = false;
};

class ListShowPage : public Gtk::Box {
 public:
  // Without `onListSelected` a card opens its list's timeline.
  ListShowPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string userId,
               OnListSelected onListSelected = {});
  ~ListShowPage() override;

  [[nodiscard]] ulo::LazySliverView& list() { return *list_; }
  [[nodiscard]] const std::vector<data::TwitterListData>& shown() const { return lists_; }
  // The card of list `i` once built; null otherwise.
  [[nodiscard]] TwitterListCard* card(std::size_t i) const;
  void open(std::size_t i);

 private:
  void onState(const ListShowState& state);
  std::unique_ptr<Gtk::Widget> item(std::size_t index);

  state::ProviderContainer& container_;
  std::shared_ptr<const ulo::ThemeData> theme_;
  std::string userId_;
  OnListSelected onListSelected_;
  std::vector<data::TwitterListData> lists_;
  ulo::LazySliverView* list_ = nullptr;
  Gtk::Box stateSliver_{Gtk::ORIENTATION_VERTICAL};
  std::string shownKind_;
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::FloatingAppBar> floating_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  state::Subscription subscription_;
};

class ListMembersPage : public user_rows::PaginatedUsersPage {
 public:
  ListMembersPage(state::ProviderContainer& container, const ulo::ThemeData& theme, const std::string& listId,
                  const std::string& name);
};

// Registers ListShowPage and ListMembersPage under the screen names their routes open.
void registerListScreens();

}  // namespace murmel::list
