/*
 * Registers, each under its screen name, the functions that build the filter and mute screens.
 * Each function takes the container and the theme from the request, unpacks the arguments if its
 * screen needs them, and returns a managed widget, which the GTK container it is put into then
 * owns.
 */
#include "murmel/app_router/screens.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/startup/theme_providers.h"

namespace murmel::filters {

namespace {

// Read when a screen is built, so a page starts with the theme in use at that moment.
const ulo::ThemeData& themeOf(const ScreenRequest& request) {
  return request.container->read(brindleThemeProvider).themeData();
}

}  // namespace

void registerFilterScreens() {
  registerScreen("HomeTimelineFilter", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::manage(new TimelineFilterSelection(*request.container, themeOf(request),
                                                   timeline::homeTimelineFilterProvider));
  });
  registerScreen("ListTimelineFilter", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The reference form of any_cast throws std::bad_any_cast when the arguments are of another
    // type, so this screen cannot be built without them.
    const auto& args = std::any_cast<const ListPageArgs&>(request.arguments);
    return Gtk::manage(new TimelineFilterSelection(*request.container, themeOf(request),
                                                   timeline::listTimelineFilterProvider({args.listId, args.name})));
  });
  registerScreen("UserTimelineFilter", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const UserTimelineFilterArgs&>(request.arguments);
    const auto* user = std::any_cast<data::UserData>(&args.user);
    // The route needs the user record; without one there is no timeline to choose for.
    if (user == nullptr) return plainScreenPage("UserTimelineFilter");
    return Gtk::manage(
        new TimelineFilterSelection(*request.container, themeOf(request), timeline::userTimelineFilterProvider(*user)));
  });
  registerScreen("TimelineFilterCreation", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const TimelineFilterCreationArgs&>(request.arguments);
    std::optional<timeline::TimelineFilter> initial;
    // The pointer form gives null instead of throwing: a missing filter or callback leaves the
    // default, and the page still opens. The type must match exactly, so a bare lambda in onSaved
    // is not found unless it was stored as an OnTimelineFilterSaved.
    if (const auto* filter = std::any_cast<timeline::TimelineFilter>(&args.initialTimelineFilter)) initial = *filter;
    OnTimelineFilterSaved onSaved;
    if (const auto* saved = std::any_cast<OnTimelineFilterSaved>(&args.onSaved)) onSaved = *saved;
    return Gtk::manage(new TimelineFilterCreation(*request.container, themeOf(request), initial, std::move(onSaved)));
  });
  registerScreen("BlackListShowPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const UserListPageArgs&>(request.arguments);
    return Gtk::manage(new BlackListShowPage(*request.container, themeOf(request), args.userId));
  });
  registerScreen("MutesListShowPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::manage(new MutesListShowPage(*request.container, themeOf(request)));
  });
}

}  // namespace murmel::filters
