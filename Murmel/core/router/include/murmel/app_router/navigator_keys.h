#pragma once
// The navigators of the application, one key each, made once. The root navigator holds the shell and
// what is pushed above it (dialogs of the dialog service); each branch has its own.

#include "murmel/router/navigator.h"

namespace murmel {

struct AppNavigatorKeys {
  router::NavigatorKey root{""};
  router::NavigatorKey home{"murmel_Home"};
  router::NavigatorKey search{"murmel_Search"};
  router::NavigatorKey post{"murmel_Post"};
  router::NavigatorKey live{"murmel_live"};
  router::NavigatorKey mentions{"murmel_Mentions"};
  router::NavigatorKey myTweets{"murmel_mytweets"};
  router::NavigatorKey myBookMark{"murmel_MyBookMark"};
  router::NavigatorKey myLove{"murmel_MyLove"};
  router::NavigatorKey myList{"murmel_MyList"};
  router::NavigatorKey download{"murmel_Download"};
  router::NavigatorKey black{"murmel_Black"};
  router::NavigatorKey mutes{"murmel_Mutes"};
  router::NavigatorKey user{"murmel_User"};
  router::NavigatorKey setting{"murmel_Setting"};
};

[[nodiscard]] const AppNavigatorKeys& navigatorKeys();

// The root navigator's key: the dialog and message services find the window's navigator through it.
[[nodiscard]] inline const router::NavigatorKey& rootNavigatorKey() { return navigatorKeys().root; }

}  // namespace murmel
