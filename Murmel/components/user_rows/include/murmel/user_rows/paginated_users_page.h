#pragma once
// PaginatedUsersPage: a cursor-paged list of accounts (followers, following, list members) under its
// app bar, with further pages loaded near the end, and a loading placeholder, an empty message or an
// error (with "retry", unless the page offers none) after the cards. The notifiers load their first page
// when they are created.
//
//   auto* page = Gtk::make_managed<FollowersPage>(container, theme, userId);

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "murmel/state/container.h"
#include "murmel/state/notifier_source.h"
#include "murmel/timeline/paginated.h"
#include "murmel/user_rows/user_rows.h"
#include "ulo/sliver/load_more.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"

namespace murmel::user_rows {

// What follows the cards in each state.
enum class UsersPageEnd { none, loading, loadingMore, noData, error };
[[nodiscard]] UsersPageEnd usersPageEndFor(const timeline::PaginatedUsersState& state);

// A paged user-list provider seen through its state and notifier.
using UsersSource = state::NotifierSource<timeline::PaginatedUsersState, timeline::PaginatedUsersNotifier>;

template <class P>
[[nodiscard]] UsersSource usersSource(state::ProviderContainer& container, P provider) {
  return state::notifierSource<timeline::PaginatedUsersState, timeline::PaginatedUsersNotifier>(container,
                                                                                                std::move(provider));
}

// Whether the error after the cards offers "retry".
enum class UsersPageRetry { offered, none };

class PaginatedUsersPage : public Gtk::Box {
 public:
  // An empty `title`: no app bar (a page inside a tab of another page).
  PaginatedUsersPage(state::ProviderContainer& container, const ulo::ThemeData& theme, UsersSource source,
                     std::string title, std::string noDataMessage, std::string errorMessage,
                     UsersPageRetry retry = UsersPageRetry::offered);
  ~PaginatedUsersPage() override;

  [[nodiscard]] UsersPageEnd end() const { return end_; }
  [[nodiscard]] LegacyUserList& list() { return *list_; }
  [[nodiscard]] const UsersSource& source() const { return source_; }

 private:
  void onState(const timeline::PaginatedUsersState& state);

  state::ProviderContainer& container_;
  std::shared_ptr<const ulo::ThemeData> theme_;
  UsersSource source_;
  std::string noDataMessage_;
  std::string errorMessage_;
  UsersPageRetry retry_;
  UsersPageEnd end_ = UsersPageEnd::none;
  bool endShown_ = false;
  LegacyUserList* list_ = nullptr;
  Gtk::Box endSliver_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::FloatingAppBar> floating_;
  std::unique_ptr<ulo::LoadMoreListener> loadMore_;
  state::Subscription subscription_;
  sigc::connection firstDraw_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  async::TaskScope tasks_;
};

class FollowersPage : public PaginatedUsersPage {
 public:
  FollowersPage(state::ProviderContainer& container, const ulo::ThemeData& theme, const std::string& userId);
};

class FollowingPage : public PaginatedUsersPage {
 public:
  FollowingPage(state::ProviderContainer& container, const ulo::ThemeData& theme, const std::string& userId);
};

// Registers FollowersPage and FollowingPage with the router.
void registerUserListScreens();

}  // namespace murmel::user_rows
