/*
 * Builds the row of navigation rail, divider and branch body, and registers the two screens that
 * create it with their own rail items. A click hands the branch number to the shell and leaves the
 * mark alone; the mark is set from the shell's current index when the router reports a change, so
 * navigation from elsewhere moves it too. A second subscription keeps the user button's picture in
 * step with the account. The width GTK allots decides whether the rail shows. These callbacks hold
 * a plain pointer to the widget, so its destructor has to end them.
 */
#include "murmel/home/navigation_shells.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/viewport.h>

#include "murmel/app_router/screens.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/services/picture_loader.h"
#include "ulo/image/brindle_image.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"

namespace murmel::home {
namespace {

constexpr double kAvatarRadius = 15;

}  // namespace

// Container, shell and body are kept as references and have to outlive the widget. The buttons are
// made before the subscriptions, since the callbacks work on them.
ScaffoldWithNestedNavigation::ScaffoldWithNestedNavigation(state::ProviderContainer& container,
                                                           router::NavigationShell& shell, Gtk::Widget& body,
                                                           std::vector<RailItem> items, bool trove,
                                                           std::optional<data::UserData> fixedUser)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      container_(container),
      shell_(shell),
      body_(body),
      items_(std::move(items)),
      fixedUser_(std::move(fixedUser)) {
  get_style_context()->add_class("brindle-scaffold");
  set_name(trove ? "TroveScaffoldWithNestedNavigation" : "MurmelScaffoldWithNestedNavigation");
  rail_.get_style_context()->add_class("navigation-rail");
  rail_.set_size_request(kRailMinWidth, -1);
  rail_.set_spacing(2);
  // The Trove rail keeps a band of empty space above its destinations.
  if (trove) {
    auto* band = Gtk::make_managed<Gtk::Box>();
    band->set_size_request(-1, 50);
    rail_.pack_start(*band, Gtk::PACK_SHRINK);
  }
  for (const RailItem& item : items_) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("rail-destination");
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_name("branch-" + std::to_string(item.branch));
    ulo::nameControl(*button, railLabel(item.destination));
    button->set_halign(Gtk::ALIGN_CENTER);
    button->add(*ulo::makeIcon(railIcon(item.destination), 20));
    // Copied by value, so the click handler carries its own number and does not depend on the
    // loop's item.
    const int branch = item.branch;
    button->signal_clicked().connect([this, branch] { goBranch(branch); });
    // Stays unset when the items hold no user destination, which setAvatar checks for.
    if (item.destination == RailDestination::user) userButton_ = button;
    // Added once per item in the same order, so an index into the items is also an index into the
    // buttons.
    buttons_.push_back(button);
    if (!trove) {
      rail_.pack_start(*button, Gtk::PACK_SHRINK);
      continue;
    }
    // The Trove rail shows its labels, each a blank line under its destination: the mark of the current
    // one stays round its icon.
    auto* destination = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    destination->get_style_context()->add_class("rail-destination-labelled");
    destination->pack_start(*button, Gtk::PACK_SHRINK);
    destination->pack_start(*Gtk::make_managed<Gtk::Label>(""), Gtk::PACK_SHRINK);
    rail_.pack_start(*destination, Gtk::PACK_SHRINK);
  }
  // The rail asks for no more height than one destination: the window may be lower than all of them.
  // Then it scrolls, and its edge shades where more destinations lie beyond (the sheet's undershoot),
  // since the overlay scroll indicator shows only while the pointer moves over it.
  railScroller_.get_style_context()->add_class("navigation-rail-scroller");
  // No horizontal scrolling, so the scroller takes its width from the rail; a vertical bar comes
  // when the height runs short.
  railScroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  railScroller_.set_shadow_type(Gtk::SHADOW_NONE);
  railScroller_.add(rail_);
  // A plain box cannot scroll by itself, so GTK wraps it in a viewport, which draws a shadow of
  // its own.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(railScroller_.get_child())) viewport->set_shadow_type(Gtk::SHADOW_NONE);
  pack_start(railScroller_, Gtk::PACK_SHRINK);
  pack_start(divider_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Set after the show_all above, which would otherwise skip both. From here on a show_all further
  // up, such as the window's, cannot bring back a rail hidden for lack of width.
  railScroller_.set_no_show_all(true);
  divider_.set_no_show_all(true);

  routerSubscription_ = shell_.router().listen([this] { markCurrent(); });
  // A fixed user wins over the signed-in one, whatever account change is reported. The pointer
  // leads into the member, so it stays valid during the call.
  userSubscription_ = container_.listen(
      signedInProvider,
      [this](const SignedIn& signedIn) { setAvatar(fixedUser_ ? &*fixedUser_ : signedIn.user()); }, true);
  updateRailVisibility();
  // Marks the starting branch without waiting for the router's first change.
  markCurrent();
}

// An idle call or a notice arriving later would reach a destroyed widget, so all three are ended
// here.
ScaffoldWithNestedNavigation::~ScaffoldWithNestedNavigation() {
  pendingLayout_.disconnect();
  routerSubscription_.close();
  userSubscription_.close();
  // The branches' view belongs to the router view, which takes it out of a shell page it releases.
}

Gtk::Button* ScaffoldWithNestedNavigation::destinationButton(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

// The second argument is true when the current branch is chosen again: on branch 3, a click on 3
// passes (3, true) and a click on 5 passes (5, false).
void ScaffoldWithNestedNavigation::goBranch(int index) { shell_.goBranch(index, index == shell_.currentIndex()); }

void ScaffoldWithNestedNavigation::markCurrent() {
  // Empty when the shell is on a branch without a destination, such as Trove's branch 2. An empty
  // optional equals no index, so the loop then clears the mark from every button.
  const auto current = railIndexOfBranch(items_, shell_.currentIndex());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto style = buttons_[i]->get_style_context();
    if (current == i) {
      style->add_class("current");
    } else {
      style->remove_class("current");
    }
  }
}

void ScaffoldWithNestedNavigation::setAvatar(const data::UserData* user) {
  if (userButton_ == nullptr) return;
  std::string url;
  // A missing user, picture or original address leaves the text empty, which selects the icon
  // below.
  if (user != nullptr && user->profileImage) url = user->profileImage->original().value_or(url);
  // A button holds a single child, so the old one has to go before the new one is added.
  if (auto* old = userButton_->get_child()) ulo::destroyChild(*userButton_, *old);
  if (url.empty()) {
    userButton_->add(*ulo::makeIcon(railIcon(RailDestination::user), 20));
  } else {
    userButton_->add(*Gtk::make_managed<ulo::BrindleCircleAvatar>(*container_.read(pictureLoaderProvider),
                                                                  url, kAvatarRadius));
  }
  // The constructor's show_all does not cover a child added later, which would stay hidden.
  userButton_->get_child()->show();
}

void ScaffoldWithNestedNavigation::updateRailVisibility() {
  const bool visible = wide_;
  railScroller_.set_visible(visible);
  divider_.set_visible(visible);
}

// The width tested is that of the whole row, rail included. The new state is stored at once but
// applied later, so a further layout pass before then compares against the newest state.
void ScaffoldWithNestedNavigation::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = showsRail(allocation.get_width());
  if (wide == wide_) return;
  wide_ = wide;
  // Not while GTK lays out: change what is shown on the next turn of the loop.
  pendingLayout_.disconnect();
  // Replaces a call still waiting, so at most one is queued. It reads the state when it runs:
  // narrow and then wide again before the idle turn leaves the rail shown. Returning false makes
  // it run once.
  pendingLayout_ = Glib::signal_idle().connect([this] {
    updateRailVisibility();
    return false;
  });
}

void registerNavigationShells() {
  registerScreen("MurmelScaffoldWithNestedNavigation",
                 [](const ScreenRequest& request, router::BuildContext& context) -> Gtk::Widget* {
                   // Without a shell and its body there is nothing to frame, so no widget is made.
                   if (context.shell == nullptr || context.shellBody == nullptr) return nullptr;
                   // 14 branches while the downloads branch exists, 13 without.
                   const bool withDownloads = context.shell->branchCount() == murmelRailItems(true).size();
                   // The item list has to agree with the shell's branches: taking the longer list
                   // for 13 branches would send settings to 13, past the last number, 12.
                   return Gtk::make_managed<ScaffoldWithNestedNavigation>(*request.container, *context.shell,
                                                                          *context.shellBody,
                                                                          murmelRailItems(withDownloads), false,
                                                                          std::nullopt);
                 });
  registerScreen("TroveScaffoldWithNestedNavigation",
                 [](const ScreenRequest& request, router::BuildContext& context) -> Gtk::Widget* {
                   if (context.shell == nullptr || context.shellBody == nullptr) return nullptr;
                   // The pointer form of any_cast gives null for absent or different arguments
                   // instead of throwing; the rail then follows the signed-in user.
                   const auto* args = std::any_cast<ScaffoldArgs>(&request.arguments);
                   return Gtk::make_managed<ScaffoldWithNestedNavigation>(
                       *request.container, *context.shell, *context.shellBody, troveRailItems(), true,
                       args != nullptr ? args->user : std::nullopt);
                 });
}

}  // namespace murmel::home
