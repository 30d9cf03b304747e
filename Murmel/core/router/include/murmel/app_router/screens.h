#pragma once
// The screens the router opens, by name, with the arguments each is given, and the registry that turns a
// screen into its view. A screen without a registered view shows a plain page naming itself; each
// feature registers its views at start-up (registerScreen) and the router's table stays as it is.
//
//   registerScreen("TweetDetailPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
//     const auto& args = std::any_cast<const TweetDetailPageArgs&>(request.arguments);
//     return Gtk::make_managed<TweetDetailPage>(*request.container, args.id, args.tweet);
//   });
//
// Records that other parts of the program define (tweets, users, filters, callbacks) travel as std::any,
// exactly as the caller put them into the navigation's extra.

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "murmel/data/user_data.h"
#include "murmel/router/page.h"

namespace murmel {

namespace state {
class ProviderContainer;
}

// The extra of routes that take several values ("compose", "font_selection", filter editors).
using ExtraMap = std::map<std::string, std::any>;

struct SplashPageArgs {
  std::optional<std::string> redirect;
};
struct ComposePageArgs {
  std::any replyTo;  // extra "parentTweet"
  std::any quoted;   // extra "quotedTweet"
  std::optional<int> returnBranch;  // extra "returnBranch": the shell branch it was pushed from
};
struct MentionsTimelineArgs {
  std::string leadingSliver = "HomeTopSliverPadding";
  std::string trailingSliver = "SliverBottomPadding";
};
// ListShowPage, BlackListShowPage, MutesListShowPage
struct UserListPageArgs {
  std::string userId;
  std::any onSelected;  // the extra: a selection callback, optional
};
struct UserPageArgs {
  std::string screenName;
};
struct UserIdPageArgs {  // FollowingPage, FollowersPage
  std::string userId;
};
struct WebviewPageArgs {
  std::string initialUrl;
};
struct UserTimelineFilterArgs {
  std::any user;  // the extra: the user record
};
struct TweetDetailPageArgs {
  std::string id;
  std::any tweet;  // the extra: the tweet record, shown at once when given
};
struct ShareCardArgs {
  std::any tweet;
};
struct TimelineFilterCreationArgs {
  std::any initialTimelineFilter;  // extra "initialTimelineFilter"
  std::any onSaved;                // extra "onSaved"
};
struct SearchQueryArgs {  // AllSearchPage, TweetSearchPage (keyed by the query)
  std::optional<std::string> query;
};
struct TweetSearchFilterArgs {
  std::any initialFilter;  // extra "initialFilter"
  std::any onSaved;        // extra "onSaved"
};
struct ListPageArgs {  // ListTimelinePage, ListMembersPage, ListTimelineFilter
  std::string listId;
  std::string name;
};
struct CustomThemePageArgs {
  std::optional<int> themeId;  // none: a new theme
};
// The page is built only with all three: a title, the family selected on entry and the function that
// takes the pick; each is none (empty) when the extra did not carry it.
struct FontSelectionPageArgs {
  std::optional<std::string> title;
  std::optional<std::string> selectedFont;
  std::any onChanged;
};
// The navigation shells. The Trove one gets the signed-in user, read when the shell is built.
struct ScaffoldArgs {
  std::string key;
  std::optional<data::UserData> user;
};

struct ScreenRequest {
  std::string screen;
  std::any arguments;
  state::ProviderContainer* container = nullptr;  // the application's providers
};

using ScreenBuilder = std::function<Gtk::Widget*(const ScreenRequest& request, router::BuildContext& context)>;

// Makes `builder` the view of `screen` (replacing an earlier one). UI thread.
void registerScreen(const std::string& screen, ScreenBuilder builder);
[[nodiscard]] bool hasRegisteredScreen(const std::string& screen);
// The registered view of the request's screen, or the plain page that names it.
[[nodiscard]] Gtk::Widget* buildScreen(const ScreenRequest& request, router::BuildContext& context);
// The page shown for screens that are not built yet: the screen's name, centred.
[[nodiscard]] Gtk::Widget* plainScreenPage(const std::string& screen);

}  // namespace murmel
