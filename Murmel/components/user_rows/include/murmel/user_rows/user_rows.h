#pragma once
// The rows of accounts every list of accounts shows (followers, following, list members, user search):
// LegacyUserList, the scrolling list of cards between the caller's slivers; LegacyUserCard, one account
// whose card opens its user page; LegacyUserConnectionsCount, its following and follower counts as two
// small buttons that open those lists.
//
//   auto* list = Gtk::make_managed<LegacyUserList>(container, theme, users, beginSlivers, endSlivers);
//   list->setUsers(more);   // a further page: the cards on screen stay

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "murmel/data/user_data.h"
#include "murmel/state/container.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/theme/theme_data.h"

namespace murmel::user_rows {

// The compact count in the interface language's words ("1.2K following"), and the tooltip: the full
// number, or empty when it reads the same as the compact one. Both in the locale's number forms.
enum class Connections { following, followers };
struct ConnectionCountText {
  std::string label;
  std::string tooltip;
  bool operator==(const ConnectionCountText&) const = default;
};
[[nodiscard]] ConnectionCountText connectionCountText(std::int64_t count, Connections which, const std::string& locale);

// The account's following and follower counts; each opens its list ("following", "followers").
class LegacyUserConnectionsCount : public Gtk::FlowBox {
 public:
  LegacyUserConnectionsCount(state::ProviderContainer& container, const ulo::ThemeData& theme,
                             const data::UserData& user);
  [[nodiscard]] Gtk::Button& followingButton() { return *following_; }
  [[nodiscard]] Gtk::Button& followersButton() { return *followers_; }

 private:
  Gtk::Button* following_ = nullptr;
  Gtk::Button* followers_ = nullptr;
};

// One account on a card; a click anywhere but on the counts opens its user page ("user").
class LegacyUserCard : public Gtk::EventBox {
 public:
  LegacyUserCard(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user);
  void open();
  [[nodiscard]] LegacyUserConnectionsCount& counts() { return *counts_; }

 protected:
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_focus(Gtk::DirectionType direction) override;  // the card, then its counts
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  state::ProviderContainer& container_;
  data::UserData user_;
  LegacyUserConnectionsCount* counts_ = nullptr;
};

// Items alternate card and gap: 2n − 1 items for n accounts.
class LegacyUserList : public ulo::LazySliverView {
 public:
  LegacyUserList(state::ProviderContainer& container, const ulo::ThemeData& theme, std::vector<data::UserData> users,
                 std::vector<Gtk::Widget*> beginSlivers, std::vector<Gtk::Widget*> endSlivers);
  // New accounts; when they only add to the end, the cards shown stay where they are.
  void setUsers(std::vector<data::UserData> users);
  [[nodiscard]] const std::vector<data::UserData>& users() const { return users_; }

 private:
  std::unique_ptr<Gtk::Widget> item(std::size_t index);

  state::ProviderContainer& container_;
  std::shared_ptr<const ulo::ThemeData> theme_;
  std::vector<data::UserData> users_;
};

}  // namespace murmel::user_rows
