/*
 * Wraps a LegacyUserList in a scrolling page and keeps it in step with a paged notifier. States
 * arrive through onState, which hands the accounts to the list, switches the loading of further
 * pages on or off, and rebuilds the row after the cards when its kind changes. The constructor
 * builds the list and its scroll helpers first, then shows or schedules the state already held,
 * then subscribes. The follower and following pages add only a provider and texts, and are
 * registered by name for the router.
 */
#include "murmel/user_rows/paginated_users_page.h"

#include <glibmm/main.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::user_rows {
namespace {

using ulo::px;

}  // namespace

// States not named here, such as Initial and Data, fall through to none, so a finished list simply
// ends after its last card.
UsersPageEnd usersPageEndFor(const timeline::PaginatedUsersState& state) {
  using S = timeline::PaginatedUsersState;
  if (state.is<S::Loading>()) return UsersPageEnd::loading;
  if (state.is<S::LoadingMore>()) return UsersPageEnd::loadingMore;
  if (state.is<S::NoData>()) return UsersPageEnd::noData;
  if (state.is<S::Error>()) return UsersPageEnd::error;
  return UsersPageEnd::none;
}

PaginatedUsersPage::PaginatedUsersPage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                       UsersSource source, std::string title, std::string noDataMessage,
                                       std::string errorMessage, UsersPageRetry retry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(std::make_shared<const ulo::ThemeData>(theme)),
      source_(std::move(source)),
      noDataMessage_(std::move(noDataMessage)),
      errorMessage_(std::move(errorMessage)),
      retry_(retry) {
  endSliver_.show();
  // The accounts end with the state's row: the window's foot has no inset to keep clear on the desktop.
  list_ = Gtk::manage(new LegacyUserList(container_, *theme_, {}, {}, {&endSliver_}));
  // Created before ScrollToTop, which is given a bare pointer to it, and declared before it too,
  // so it is also destroyed later.
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(),
                                                    px(ulo::UloSpacingThemeExtension::spacing(*theme_).base), 16);
  Gtk::Widget* body = scrollToTop_.get();
  // A scroll view with no control in it takes the focus itself (to scroll by keys): the page's title names it.
  if (!title.empty()) ulo::nameForScreenReader(*list_, title);
  if (!title.empty()) {
    auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(*theme_, title, {}, ulo::AppBarLeading::back, [this] {
      (void)container_.read(routerProvider())->pop();
    }, S::current().back()));
    appBar->show_all();
    // The bar floats over the accounts: it scrolls away with them and comes back on scrolling up.
    floating_ = std::make_unique<ulo::FloatingAppBar>(*list_, *appBar, scrollToTop_.get());
    body = floating_.get();
  }
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*body));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  // Has to exist before the first onState call, which dereferences it to switch listening on or
  // off.
  loadMore_ = std::make_unique<ulo::LoadMoreListener>(*list_, [this] { return source_.notifier().loadMore(); }, false);
  show_all();
  if (source_.state().data() != nullptr) {
    // Accounts known before the page is first drawn (a list seen moments ago) would make that first frame
    // build every card in view: the frame shows the bar, the cards come on the turn after it is painted.
    firstDraw_ = signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          // One draw is enough: without this, every repaint would queue another onState.
          firstDraw_.disconnect();
          Glib::signal_idle().connect_once(
              [this, alive = std::weak_ptr<int>(alive_)] {
                // The destructor holds no connection for this idle call, so the weak pointer tells
                // whether the page still exists. The state is read afresh, as it may have changed
                // since the draw.
                if (!alive.expired()) onState(source_.state());
              },
              Glib::PRIORITY_HIGH_IDLE);
          return false;
        },
        true);
  } else {
    onState(source_.state());
  }
  // A state that arrives before the first draw is shown at once; the idle call then repeats
  // onState, which finds the same ids and the same end, so nothing is reset or rebuilt.
  subscription_ = source_.listen([this](const timeline::PaginatedUsersState& s) { onState(s); });
}

PaginatedUsersPage::~PaginatedUsersPage() { firstDraw_.disconnect(); }

void PaginatedUsersPage::onState(const timeline::PaginatedUsersState& state) {
  const auto* users = state.data();
  list_->setUsers(users != nullptr ? *users : timeline::UserList{});
  // Comes before the early return below: two Data states, one with a further cursor and one on the
  // last page, both map to none, yet may differ in whether more can be loaded.
  loadMore_->setListen(state.canLoadMore());
  const UsersPageEnd next = usersPageEndFor(state);
  // end_ starts as none, a real outcome, so endShown_ marks the first call. Later calls with the
  // same end keep the widgets in place: a second error in a row leaves the first one's row
  // standing.
  if (endShown_ && next == end_) return;
  end_ = next;
  endShown_ = true;
  ulo::destroyChildren(endSliver_);
  Gtk::Widget* shown = nullptr;
  bool fill = true;
  switch (next) {
    case UsersPageEnd::none:
      break;
    case UsersPageEnd::loading:
      shown = ulo::userListLoadingSliver(*theme_);
      fill = false;
      break;
    case UsersPageEnd::loadingMore: {
      auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
      box->pack_start(*ulo::loadingIndicator(*theme_), Gtk::PACK_SHRINK);
      box->pack_start(*ulo::verticalSpacer(*theme_), Gtk::PACK_SHRINK);
      shown = box;
      fill = false;
      break;
    }
    case UsersPageEnd::noData:
      shown = Gtk::manage(new ulo::InfoMessage(*theme_, "", noDataMessage_));
      break;
    case UsersPageEnd::error: {
      // The page's message alone: the notifier has shown the service's own words already.
      std::function<void()> onRetry;
      if (retry_ == UsersPageRetry::offered) {
        onRetry = [this] {
          direction_->set(ulo::ScrollDirection::idle);
          tasks_.fireAndForget(source_.notifier().loadInitial());
        };
      }
      shown = Gtk::manage(new ulo::LoadingError(*theme_, errorMessage_, std::move(onRetry)));
      break;
    }
  }
  if (shown != nullptr) {
    endSliver_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    shown->show_all();
  }
  // Only a message or an error is asked to fill. Passing false for the other ends also undoes the
  // fill set by an earlier message. With none, fill is still true, so the check on shown turns it
  // off.
  list_->setTrailingFill(endSliver_, fill && shown != nullptr);
}

FollowersPage::FollowersPage(state::ProviderContainer& container, const ulo::ThemeData& theme, const std::string& userId)
    : PaginatedUsersPage(container, theme, usersSource(container, timeline::followersProvider(userId)),
                         S::current().follower(), "no followers exist", S::current().errorLoading()) {}

FollowingPage::FollowingPage(state::ProviderContainer& container, const ulo::ThemeData& theme, const std::string& userId)
    : PaginatedUsersPage(container, theme, usersSource(container, timeline::followingProvider(userId)),
                         S::current().following(), "no following users exist", S::current().errorLoading()) {}

void registerUserListScreens() {
  registerScreen("FollowersPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The cast throws std::bad_any_cast when the request carries arguments of another type. The
    // theme is read as the page opens, and the page keeps its own copy.
    const auto& args = std::any_cast<const UserIdPageArgs&>(request.arguments);
    return Gtk::manage(new FollowersPage(*request.container, request.container->read(brindleThemeProvider).themeData(),
                                         args.userId));
  });
  registerScreen("FollowingPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const UserIdPageArgs&>(request.arguments);
    return Gtk::manage(new FollowingPage(*request.container, request.container->read(brindleThemeProvider).themeData(),
                                         args.userId));
  });
}

}  // namespace murmel::user_rows
