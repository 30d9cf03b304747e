/*
 * Maps screen names to builders that turn a ScreenRequest into a search page widget. Each builder
 * takes the container and the theme from the request; those that need more unpack it from the
 * request's type-erased arguments. The names have to be registered before a request for one of
 * them can be served.
 */
#include "murmel/app_router/screens.h"
#include "murmel/router/navigator.h"
#include "murmel/search/search_pages.h"
#include "murmel/startup/theme_providers.h"

namespace murmel::search {

namespace {

const ulo::ThemeData& themeOf(const ScreenRequest& request) {
  return request.container->read(brindleThemeProvider).themeData();
}

}  // namespace

void registerSearchScreens() {
  registerScreen("SearchPage", [](const ScreenRequest& request, router::BuildContext& context) -> Gtk::Widget* {
    // A null navigator counts as not pushed, so the page is told it was pushed only when there is
    // something to pop back to.
    const bool pushed = context.navigator != nullptr && context.navigator->canPop();
    return Gtk::manage(new SearchPage(*request.container, themeOf(request), pushed));
  });
  registerScreen("AllSearchPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The reference form of any_cast throws std::bad_any_cast on another type, so SearchQueryArgs
    // must be passed even when it carries no query.
    const auto& args = std::any_cast<const SearchQueryArgs&>(request.arguments);
    return Gtk::manage(new AllSearchPage(*request.container, themeOf(request), args.query.value_or("")));
  });
  registerScreen("UserSearchPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::manage(new UserSearchPage(*request.container, themeOf(request), ""));
  });
  registerScreen("TweetSearchPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const SearchQueryArgs&>(request.arguments);
    return Gtk::manage(new TweetSearchPage(*request.container, themeOf(request), args.query));
  });
  registerScreen("TweetSearchFilter", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const TweetSearchFilterArgs&>(request.arguments);
    std::optional<TweetSearchFilterData> initial;
    // The pointer form of any_cast gives null on a mismatch instead of throwing, so an absent or
    // differently typed filter leaves initial unset. The callback below is unpacked the same way
    // and may stay empty.
    if (const auto* filter = std::any_cast<TweetSearchFilterData>(&args.initialFilter)) initial = *filter;
    OnFilterSaved onSaved;
    if (const auto* saved = std::any_cast<OnFilterSaved>(&args.onSaved)) onSaved = *saved;
    return Gtk::manage(new TweetSearchFilterPage(*request.container, themeOf(request), initial, std::move(onSaved)));
  });
}

}  // namespace murmel::search
