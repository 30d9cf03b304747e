/*
 * Builds the route tables of both editions and the providers that make a router from them. Each
 * entry pairs a path and a name with a builder from Pages; the builder packs path parameters,
 * query parameters and the extra into an argument struct, and createPage wraps it in a page whose
 * view buildScreen makes later. The "/a" tree has its own provider and becomes the first branch of
 * either shell. Both shells pass through shellRouterConfig, which adds the root key, observers and
 * redirect rules. The builders hold a plain pointer to the provider container, so it must outlive
 * the router.
 */
#include "murmel/app_router/routes.h"

#include <charconv>

#include "murmel/app_router/navigator_keys.h"
#include "murmel/app_router/redirect.h"
#include "murmel/app_router/screens.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/provider_logger/video_autopause_observer.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/check_version.h"
#include "ulo/routes/page_route.h"
#include "ulo/theme/animation_theme.h"

#include <optional>

namespace murmel {
namespace {

using router::GoRoute;
using router::RouteState;

// A key the matched pattern does not have gives "", so a misspelt key reaches the page as an empty
// id, not as an error.
std::string param(const RouteState& state, std::string_view key) { return state.pathParameter(key).value_or(""); }

// The result is empty both when the extra is not an ExtraMap and when the key is missing. The cast
// needs that exact map type; a map with other key or value types reads as no entry at all.
std::any extraValue(const std::any& extra, const std::string& key) {
  if (const auto* map = std::any_cast<ExtraMap>(&extra)) {
    if (const auto found = map->find(key); found != map->end()) return found->second;
  }
  return {};
}

// The text under `key`; none when the key is missing or holds no text.
std::optional<std::string> extraTextIfAny(const std::any& extra, const std::string& key) {
  const std::any value = extraValue(extra, key);
  // A string literal put into std::any is stored as const char*, not as std::string, so both types
  // are tried.
  if (const auto* text = std::any_cast<std::string>(&value)) return *text;
  if (const auto* text = std::any_cast<const char*>(&value)) return std::string(*text);
  return std::nullopt;
}

// A decimal integer with an optional sign, nothing else; none otherwise.
std::optional<int> parseInt(const std::optional<std::string>& text) {
  // Also guards front() below, which needs at least one character.
  if (!text || text->empty()) return std::nullopt;
  std::string_view digits = *text;
  // std::from_chars takes a minus but no plus, so the plus goes first: "+12" gives 12 and "-3"
  // gives -3. A lone "+" leaves no digits and ends as none.
  if (digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Both tests are needed: a number too large for int sets the error, while "12abc" parses 12
  // without one and is caught only because the end stops at "a".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Null when nobody is signed in. Callers test for that and copy what they need at once; none keeps
// the pointer.
const data::UserData* signedInUser(state::ProviderContainer& container) { return container.read(signedInProvider).user(); }

// Page builders of the table.
struct Pages {
  // Not owned. The builders copy this pointer and not the Pages value, which is a local of the
  // function filling the table and is gone when they run.
  state::ProviderContainer* container;

  // The screen gets an empty std::any, so a view registered for it must not cast the arguments to
  // a struct.
  [[nodiscard]] router::PageBuilder plain(std::string screen, bool dialog = false) const {
    return [c = container, screen = std::move(screen), dialog](const RouteState& state) {
      return createPage(*c, screen, {}, state, dialog);
    };
  }
  // `arguments` and `contentKey` run each time the page is made, not when the table is filled, so
  // they see the current location and the current sign-in.
  [[nodiscard]] router::PageBuilder with(std::string screen, std::function<std::any(const RouteState&)> arguments,
                                         bool dialog = false,
                                         std::function<std::string(const RouteState&)> contentKey = {}) const {
    return [c = container, screen = std::move(screen), arguments = std::move(arguments), dialog,
            contentKey = std::move(contentKey)](const RouteState& state) {
      // Calling an empty std::function throws, so a route without a content key function is given
      // "" here.
      return createPage(*c, screen, arguments(state), state, dialog, contentKey ? contentKey(state) : std::string());
    };
  }
};

// Content key of the two search result pages: going from query=cats to query=dogs keeps the path
// but changes this key. A missing query and an empty one give the same key.
std::string queryKey(const RouteState& state) { return state.queryParameter("query").value_or(""); }

// Child paths are relative to their parent: "custom" below "theme" is reached at
// "/a/settings/theme/custom".
std::vector<GoRoute> settingsRoutes(const Pages& p) {
  return {
      GoRoute{"media", "media_settings", p.plain("MediaSettingsPage")},
      GoRoute{"theme", "theme_settings", p.plain("ThemeSettingsPage"),
              {GoRoute{"custom", "custom_theme", p.with("CustomThemePage", [](const RouteState& s) {
                         // "themeId=7" gives 7. A missing value and one that is no integer, such
                         // as "abc", both give none and so open the page for a new theme.
                         return std::any(CustomThemePageArgs{parseInt(s.queryParameter("themeId"))});
                       })}}},
      GoRoute{"display", "display_settings", p.plain("DisplaySettingsPage"),
              {GoRoute{"font", "font_selection", p.with("FontSelectionPage", [](const RouteState& s) {
                         // The extra must be an ExtraMap. Title and family pass only when they
                         // hold text; onChanged is handed on as it is, whatever its type.
                         return std::any(FontSelectionPageArgs{extraTextIfAny(s.extra, "title"),
                                                               extraTextIfAny(s.extra, "selectedFont"),
                                                               extraValue(s.extra, "onChanged")});
                       })}}},
      GoRoute{"general", "general_settings", p.plain("GeneralSettingsPage")},
      GoRoute{"customBottomActionButton", "custom_buttom_button_settings", p.plain("CustomBottomActionButtonPage")},
      GoRoute{"ai", "ml_settings", p.plain("MLSettingsPage")},
      GoRoute{"language", "translate_settings", p.plain("TranslateSettingsPage")},
      GoRoute{"locale", "locale_settings", p.plain("LocaleSettingsPage")},
      GoRoute{"hometab", "custom_home_tab_settings", p.plain("CustomHomeTabPage")},
      GoRoute{"clear", "clear", p.plain("ClearPage")},
  };
}

// The whole extra becomes onSelected, so callers of these routes pass the callback itself and not
// an ExtraMap holding it.
std::function<std::any(const RouteState&)> userListArguments() {
  return [](const RouteState& s) { return std::any(UserListPageArgs{param(s, "userId"), s.extra}); };
}

std::function<std::any(const RouteState&)> listArguments() {
  return [](const RouteState& s) {
    // "/a/i/lists/42?name=News" gives listId "42" and name "News". The members and filter routes
    // find the id in their parent's segment, but the name only if their own location carries the
    // query again.
    return std::any(ListPageArgs{param(s, "listId"), s.queryParameter("name").value_or("")});
  };
}

GoRoute branchRoute(std::string path, std::string name, router::PageBuilder builder) {
  return GoRoute{std::move(path), std::move(name), std::move(builder), {}};
}

// A branch of one route, named as its path without the slash, showing `screen`.
router::ShellBranch plainBranch(const Pages& p, const router::NavigatorKey& key, const std::string& path,
                                std::string screen) {
  // The path must start with a slash, since the first character is dropped unseen: "/mysearch" is
  // named "mysearch". An empty path would make substr throw.
  return {key, {branchRoute(path, path.substr(1), p.plain(std::move(screen)))}, {}};
}

// The signed-in user's own page ("" as the screen name when nobody is signed in).
router::ShellBranch myBranch(const Pages& p) {
  return {navigatorKeys().user,
          {branchRoute("/my", "my", p.with("UserPage", [c = p.container](const RouteState&) {
                         // Read when the page is made, so the table holds no user and need not be
                         // rebuilt on sign-in.
                         const data::UserData* user = signedInUser(*c);
                         return std::any(UserPageArgs{user ? user->screenName : std::string()});
                       }))},
          {}};
}

router::ShellBranch settingBranch(const Pages& p) {
  // This branch has no child routes; the settings sub-pages exist only below "/a/settings".
  return plainBranch(p, navigatorKeys().setting, "/mysetting", "SettingsPage");
}

// The shell's page, built on every navigation. A change of the content key (the Trove user) builds it anew.
router::ShellPageBuilder shellPage(state::ProviderContainer& container, std::string screen, bool withUser) {
  return [c = &container, screen = std::move(screen), withUser](const RouteState&, router::NavigationShell&) {
    ScaffoldArgs arguments{screen, std::nullopt};
    if (withUser) {
      // Copies the record, so the page keeps its own user whatever the provider holds later.
      if (const data::UserData* user = signedInUser(*c)) arguments.user = *user;
    }
    router::Page page;
    page.screen = screen;
    // Only the id counts: a new name under the same id keeps the key, while another user or a
    // sign-out changes it. Without `withUser` the key stays "".
    page.contentKey = arguments.user ? arguments.user->id : std::string();
    page.arguments = arguments;
    page.transition = router::Transition{router::Transition::Kind::none, std::chrono::milliseconds(0), false};
    // The arguments are captured by value because the view is built after this function has
    // returned; it shows the user read above, the same one the content key stands for.
    page.build = [c, screen, arguments](router::BuildContext& context) {
      return buildScreen(ScreenRequest{screen, arguments, c}, context);
    };
    return page;
  };
}

// The router of a shell: the root navigator with its observers, the redirect rules, and the shell.
router::RouterConfig shellRouterConfig(state::ProviderContainer& container, router::StatefulShellRoute shell) {
  router::RouterConfig config;
  config.navigatorKey = navigatorKeys().root;
  // Both observers come from providers, so a view that reads routeObserver subscribes to the very
  // object this router notifies.
  config.observers = {container.read(routeObserver), container.read(videoAutoPauseObserver)};
  config.redirect = [c = &container](const RouteState& state) { return handleRedirect(*c, state); };
  // With unchanged state the rules settle after one step, because "/a/splash" and, once
  // initialised, "/a/desktop_login" are left in place. The limit is reached only if a rule is
  // added that keeps sending locations on.
  config.redirectLimit = 5;
  config.routes.emplace_back(std::move(shell));
  return config;
}

}  // namespace

router::Page createPage(state::ProviderContainer& container, const std::string& screen, std::any arguments,
                        const router::RouteState& state, bool fullscreenDialog, std::string contentKey) {
  ulo::UloPage page;
  page.screen = screen;
  // A copy, and it must stay ahead of the move into the child builder below; after that move there
  // would be nothing left to copy.
  page.arguments = arguments;
  page.contentKey = std::move(contentKey);
  page.key = state.pageKey;
  page.restorationId = state.pageKey;
  page.fullscreenDialog = fullscreenDialog;
  // Only the exact text "fade" counts; a missing parameter compares unequal and slides. The splash
  // redirect carries "transition=fade" and so fades in.
  page.type = state.queryParameter("transition") == "fade" ? ulo::PageRouteType::fade : ulo::PageRouteType::slide;
  // Runs later, when the view is wanted, so screen and arguments are held by value: the references
  // passed in may be gone by then.
  page.child = [c = &container, screen, arguments = std::move(arguments)](router::BuildContext& context) {
    return buildScreen(ScreenRequest{screen, arguments, c}, context);
  };
  const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationTheme{}.short_);
  return page.createRoute(duration);
}

// The path of each sign-in page contains "login", which is what the redirect rules look for;
// renamed without it, the page would send signed-out users to "/a/desktop_login". "webview" and
// "about" do not contain it and need a signed-in user. Route names differ from those of the
// branches ("mentions" here, "mymentions" there), so a lookup by name finds one route.
GoRoute murmelRoutes(state::ProviderContainer& container, bool fullEdition) {
  const Pages p{&container};
  return GoRoute{
      "/a",
      "home",
      p.plain(fullEdition ? "HomePage" : "HomePageTrove"),
      {
          GoRoute{"splash", "splash",
                  p.with("SplashPage",
                         [](const RouteState& s) { return std::any(SplashPageArgs{s.queryParameter("redirect")}); })},
          GoRoute{"login", "login", p.plain("LoginPage")},
          GoRoute{"login_cookies", "login_cookies", p.plain("LoginCookie")},
          GoRoute{"desktop_login", "desktop_login", p.plain("LoginDesktopPage")},
          GoRoute{"desktop_login_cookie", "desktop_login_cookie", p.plain("LoginDesktopPageCookie")},
          GoRoute{"mlogin", "mlogin", p.plain("MobieLoginWebView")},
          GoRoute{"webview", "webview",
                  p.with("WebviewPage",
                         [](const RouteState& s) {
                           // A missing address becomes "", so the page still opens and has to cope
                           // with an empty one.
                           return std::any(WebviewPageArgs{s.queryParameter("initialUrl").value_or("")});
                         },
                         true)},
          GoRoute{"about", "about", p.plain("AboutPage")},
          GoRoute{"user/:screenName", "user",
                  p.with("UserPage", [](const RouteState& s) { return std::any(UserPageArgs{param(s, "screenName")}); })},
          GoRoute{"user/:userId/following", "following",
                  p.with("FollowingPage", [](const RouteState& s) { return std::any(UserIdPageArgs{param(s, "userId")}); })},
          GoRoute{"user/:userId/mytweets", "mytweets_list", p.plain("MyTweetsPage")},
          GoRoute{"user/:userId/bookmark", "bookmark", p.plain("BookMarkPage")},
          GoRoute{"user/:userId/followers", "followers",
                  p.with("FollowersPage", [](const RouteState& s) { return std::any(UserIdPageArgs{param(s, "userId")}); })},
          GoRoute{"user/:userId/lists", "list_show", p.with("ListShowPage", userListArguments())},
          GoRoute{"user/:userId/black", "black_list_show", p.with("BlackListShowPage", userListArguments())},
          GoRoute{"user/:userId/mute", "mutes_list_show", p.with("MutesListShowPage", userListArguments())},
          GoRoute{"user/:userId/filter", "user_timeline_filter",
                  p.with("UserTimelineFilter", [](const RouteState& s) { return std::any(UserTimelineFilterArgs{s.extra}); },
                         true)},
          GoRoute{"user/:userId/status/:id", "detail", p.with("TweetDetailPage", [](const RouteState& s) {
                    // For "/a/user/7/status/99" the page gets id "99"; the user id is matched but
                    // not handed on. Opened without an extra, the page has only the id to go by.
                    return std::any(TweetDetailPageArgs{param(s, "id"), s.extra});
                  })},
          GoRoute{"user/:userId/status/:id/share", "share_card",
                  p.with("ShareCard", [](const RouteState& s) { return std::any(ShareCardArgs{s.extra}); })},
          GoRoute{"mentions", "mentions",
                  p.with("MentionsTimeline", [](const RouteState&) { return std::any(MentionsTimelineArgs{}); })},
          GoRoute{"downloadpage", "download_page", p.plain("DownloadPage")},
          // Its own path: nothing earlier (in particular not "user/:userId/filter") can match it.
          GoRoute{"home_timeline_filter",
                  "home_timeline_filter",
                  p.plain("HomeTimelineFilter", true),
                  {GoRoute{"create", "timeline_filter_creation",
                           p.with("TimelineFilterCreation",
                                  [](const RouteState& s) {
                                    // Each value is looked up on its own, so a caller may leave
                                    // out either and the page gets an empty std::any for it.
                                    return std::any(TimelineFilterCreationArgs{
                                        extraValue(s.extra, "initialTimelineFilter"), extraValue(s.extra, "onSaved")});
                                  },
                                  true)}}},
          GoRoute{"search",
                  "search",
                  p.plain("SearchPage"),
                  {GoRoute{"all_search", "all_search",
                           p.with("AllSearchPage",
                                  [](const RouteState& s) { return std::any(SearchQueryArgs{s.queryParameter("query")}); },
                                  false, queryKey)},
                   GoRoute{"users", "user_search", p.plain("UserSearchPage")},
                   GoRoute{"tweets",
                           "tweet_search",
                           p.with("TweetSearchPage",
                                  [](const RouteState& s) { return std::any(SearchQueryArgs{s.queryParameter("query")}); },
                                  false, queryKey),
                           {GoRoute{"filter", "tweet_search_filter",
                                    p.with("TweetSearchFilter",
                                           [](const RouteState& s) {
                                             return std::any(TweetSearchFilterArgs{extraValue(s.extra, "initialFilter"),
                                                                                   extraValue(s.extra, "onSaved")});
                                           },
                                           true)}}}}},
          GoRoute{"i/lists/:listId",
                  "list_timeline",
                  p.with("ListTimelinePage", listArguments()),
                  {GoRoute{"members", "list_members", p.with("ListMembersPage", listArguments())},
                   GoRoute{"filter", "list_timeline_filter", p.with("ListTimelineFilter", listArguments(), true)}}},
          GoRoute{"settings", "settings", p.plain("SettingsPage"), settingsRoutes(p)},
      }};
}

// The order of the push_back calls is the branch index: home 0, search 1, compose 2, live 3,
// mentions 4, tweets 5, bookmarks 6, likes 7, lists 8. Black list, mutes, own page and settings
// follow at 9 to 12, or at 10 to 13 with downloads at 9. Inserting or reordering a branch shifts
// whatever refers to it by number.
router::RouterConfig murmelRouterConfig(state::ProviderContainer& container, router::GoRoute homeRoutes,
                                        bool withDownloads) {
  const AppNavigatorKeys& keys = navigatorKeys();
  const Pages p{&container};
  router::StatefulShellRoute shell;
  auto& branches = shell.branches;
  branches.push_back({keys.home, {std::move(homeRoutes)}, {}});
  branches.push_back(plainBranch(p, keys.search, "/mysearch", "SearchPage"));
  branches.push_back({keys.post,
                      {branchRoute("/compose/tweet", "compose", p.with("ComposePage", [](const RouteState& s) {
                                     // Needs a name of its own, since the pointer taken on the
                                     // next line points into it.
                                     const std::any from = extraValue(s.extra, "returnBranch");
                                     // The cast does not convert: a branch number stored as long
                                     // or size_t gives null, and returnBranch is then none.
                                     // Callers must store an int.
                                     const int* branch = std::any_cast<int>(&from);
                                     return std::any(ComposePageArgs{extraValue(s.extra, "parentTweet"),
                                                                     extraValue(s.extra, "quotedTweet"),
                                                                     branch ? std::optional<int>(*branch) : std::nullopt});
                                   }))},
                      {}});
  branches.push_back(plainBranch(p, keys.live, "/live", "LivePage"));
  branches.push_back({keys.mentions,
                      {branchRoute("/mymentions", "mymentions", p.with("MentionsTimeline", [](const RouteState&) {
                                     return std::any(MentionsTimelineArgs{});
                                   }))},
                      {}});
  branches.push_back(plainBranch(p, keys.myTweets, "/mytweetslist", "MyTweetsPage"));
  branches.push_back(plainBranch(p, keys.myBookMark, "/mybookmark", "BookMarkPage"));
  branches.push_back(plainBranch(p, keys.myLove, "/mylikes", "MyLikesPage"));
  branches.push_back({keys.myList,
                      {branchRoute("/mylist", "mylist", p.with("ListShowPage", [c = &container](const RouteState& s) {
                                     // This path has no userId parameter, unlike
                                     // "/a/user/:userId/lists", so the id comes from the signed-in
                                     // user and is "" when there is none.
                                     const data::UserData* user = signedInUser(*c);
                                     return std::any(UserListPageArgs{user ? user->id : std::string(), s.extra});
                                   }))},
                      {}});
  // An index kept across a rebuild can change its meaning here: 9 is the black list without
  // downloads and the downloads page with them.
  if (withDownloads) branches.push_back(plainBranch(p, keys.download, "/mydownloadpage", "DownloadPage"));
  branches.push_back({keys.black,
                      {branchRoute("/myblack", "myblack", p.with("BlackListShowPage", [](const RouteState&) {
                                     // Unlike "/mylist", the page gets no user id, and an extra
                                     // given to the navigation is not passed on.
                                     return std::any(UserListPageArgs{"", {}});
                                   }))},
                      {}});
  branches.push_back({keys.mutes,
                      {branchRoute("/mymutes", "mymutes", p.with("MutesListShowPage", [](const RouteState&) {
                                     return std::any(UserListPageArgs{"", {}});
                                   }))},
                      {}});
  branches.push_back(myBranch(p));
  branches.push_back(settingBranch(p));
  // The shell gets no user, so its content key stays "" and a change of sign-in does not build it
  // anew.
  shell.pageBuilder = shellPage(container, "MurmelScaffoldWithNestedNavigation", false);
  return shellRouterConfig(container, std::move(shell));
}

// Indexes differ from the full client: home 0, tweets 1, live 2, bookmarks 3, likes 4, own page 5,
// settings 6. Live, for example, is 3 there and 2 here. There is no "compose" route in this
// edition, so code shared by both must not navigate to that name.
router::RouterConfig trvRouterConfig(state::ProviderContainer& container, router::GoRoute homeRoutes) {
  const AppNavigatorKeys& keys = navigatorKeys();
  const Pages p{&container};
  router::StatefulShellRoute shell;
  auto& branches = shell.branches;
  branches.push_back({keys.home, {std::move(homeRoutes)}, {}});
  branches.push_back(plainBranch(p, keys.myTweets, "/mytweetslist", "MyTweetsPage"));
  branches.push_back(plainBranch(p, keys.live, "/live", "LivePage"));
  branches.push_back(plainBranch(p, keys.myBookMark, "/mybookmark", "BookMarkPage"));
  branches.push_back(plainBranch(p, keys.myLove, "/mylikes", "MyLikesPage"));
  branches.push_back(myBranch(p));
  branches.push_back(settingBranch(p));
  shell.pageBuilder = shellPage(container, "TroveScaffoldWithNestedNavigation", true);
  return shellRouterConfig(container, std::move(shell));
}

const state::Provider<router::GoRoute> murmelRoutesProvider(
    [](state::Ref& ref) { return murmelRoutes(ref.container(), appGlobals().isFullEdition); },
    {.name = "RoutesNewProvider"});

// A change of the version-check state rebuilds the router with or without the downloads branch (a new
// router starts at "/", which the redirect rules send on as usual).
const state::Provider<std::shared_ptr<router::Router>> murmelRouterProvider(
    [](state::Ref& ref) {
      // Watched, not read: with read, the downloads branch would stay as it was when the router
      // was first made.
      const bool withDownloads = ref.watch(macCheckVersionNotifierProvider);
      // The config function takes the tree by value, so moving it into the home branch leaves the
      // provider's tree whole for the next rebuild.
      return std::make_shared<router::Router>(
          murmelRouterConfig(ref.container(), ref.watch(murmelRoutesProvider), withDownloads));
    },
    {.name = "RouterProvider"});

const state::Provider<std::shared_ptr<router::Router>> trvRouterProvider(
    [](state::Ref& ref) {
      // Watches the tree but not the version check, so this router stays the same when that check
      // changes.
      return std::make_shared<router::Router>(trvRouterConfig(ref.container(), ref.watch(murmelRoutesProvider)));
    },
    {.name = "RouterProvider"});

const state::Provider<std::shared_ptr<router::Router>>& routerProvider() {
  // Binds to the chosen provider itself, without a copy, on the first call and for the rest of the
  // run. The edition flag must therefore be set before anything calls this function.
  static const state::Provider<std::shared_ptr<router::Router>>& chosen =
      appGlobals().isFullEdition ? murmelRouterProvider : trvRouterProvider;
  return chosen;
}

// Watches nothing, so a rebuilt router is given the same observer and views already subscribed to
// it go on hearing route changes.
const state::Provider<std::shared_ptr<router::RouteObserver>> routeObserver(
    [](state::Ref&) { return std::make_shared<router::RouteObserver>(); }, {.name = "RouteObserver"});

// The options lambda is called on the spot, because the base class needs the finished options
// before this constructor's body runs.
HeroDialogRoute::HeroDialogRoute(std::function<Gtk::Widget*(router::BuildContext&)> builder)
    : ModalRoute(router::RouteKind::heroDialog, std::move(builder), [] {
        router::ModalRouteOptions options;
        // Not opaque, so the page below can still show around the picture or video.
        options.opaque = false;
        options.barrierDismissible = false;
        options.transition = router::Transition{router::Transition::Kind::fade, std::chrono::milliseconds(250), false};
        options.transition.curve = router::Transition::Curve::easeInOut;
        return options;
      }()) {}

}  // namespace murmel
