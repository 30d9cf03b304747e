#pragma once
// The navigation shells of both editions: on a window at least 450 px wide, a rail of destinations, a
// 1 px divider and the branch shown; on a narrower one, the branch alone. While nobody is signed in the
// router sends every destination to the sign-in page. A destination opens its branch; the
// destination of the branch already shown takes that branch back to its first page. On a window lower
// than the rail's destinations (a netbook's screen) the rail scrolls, so that each stays reachable.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <optional>
#include <vector>

#include "murmel/data/user_data.h"
#include "murmel/home/navigation_rail.h"
#include "murmel/router/router.h"
#include "murmel/state/container.h"

namespace murmel::home {

inline constexpr int kRailBreakpoint = 450;
inline constexpr int kRailMinWidth = 72;

// Whether a shell of this width shows its rail.
[[nodiscard]] constexpr bool showsRail(int width) { return width >= kRailBreakpoint; }

class ScaffoldWithNestedNavigation : public Gtk::Box {
 public:
  // `fixedUser`: the Trove shell's user, given when the router builds it; the full client's rail
  // follows whoever is signed in instead.
  ScaffoldWithNestedNavigation(state::ProviderContainer& container, router::NavigationShell& shell,
                               Gtk::Widget& body, std::vector<RailItem> items, bool trove,
                               std::optional<data::UserData> fixedUser);
  ~ScaffoldWithNestedNavigation() override;

  [[nodiscard]] Gtk::Box& rail() { return rail_; }
  [[nodiscard]] Gtk::ScrolledWindow& railScroller() { return railScroller_; }
  [[nodiscard]] Gtk::Button* destinationButton(std::size_t index) const;
  void goBranch(int index);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void markCurrent();
  void updateRailVisibility();
  void setAvatar(const data::UserData* user);

  state::ProviderContainer& container_;
  router::NavigationShell& shell_;
  Gtk::Widget& body_;
  std::vector<RailItem> items_;
  Gtk::Box rail_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow railScroller_;
  Gtk::Separator divider_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Button*> buttons_;
  Gtk::Button* userButton_ = nullptr;
  bool wide_ = true;
  std::optional<data::UserData> fixedUser_;
  state::Subscription routerSubscription_, userSubscription_;
  sigc::connection pendingLayout_;
};

// Registers "MurmelScaffoldWithNestedNavigation" and "TroveScaffoldWithNestedNavigation".
void registerNavigationShells();

}  // namespace murmel::home
