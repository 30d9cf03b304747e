#pragma once
// What a click on a hashtag, mention or link of a tweet text or a profile text does, and the
// link sheet that a long press or a right click on a link opens.
//
//   ulo::TwitterTextOptions o;
//   o.entities = textEntities(tweet.entities);
//   setDefaultTextHandlers(o, container, theme);
//
// A tag opens the search results for it, a mention the user's page (unless that page is shown), a link
// opens as the general preference "openLinksExternally" says (the system browser or the in-app page).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/data/entities_data.h"
#include "murmel/tweet/tweet_delegates.h"
#include "ulo/text/text_spans.h"
#include "ulo/text/twitter_text.h"

namespace ulo {
struct ThemeData;
}

namespace murmel {
class DialogRoute;
}

namespace murmel::tweet {

// The entities of a tweet or profile text as the text view takes them (hashtags, mentions, links, media;
// no cashtags).
[[nodiscard]] std::vector<ulo::TextEntity> textEntities(const data::EntitiesData& entities);

// "all_search" with the query "#tag".
void defaultOnHashtagTap(ViewRef ref, const ulo::TextEntity& tag);
// "user" with the handle, unless the user page of that handle is the one shown.
void defaultOnUserMentionTap(ViewRef ref, const ulo::TextEntity& mention);
// The link's target through the application's URL launcher.
void defaultOnUrlTap(ViewRef ref, const ulo::TextEntity& link);
// The link sheet for the link's target.
void defaultOnUrlLongPress(ViewRef ref, const ulo::TextEntity& link, const ulo::ThemeData& theme);

// Sets the four handlers above. `ref` and `theme` must outlive the view.
void setDefaultTextHandlers(ulo::TwitterTextOptions& options, ViewRef ref, const ulo::ThemeData& theme);

// Where a link entity leads: its expanded form, or the short link when the service gave none.
[[nodiscard]] std::string linkTarget(const ulo::TextEntity& link);

struct LinkSheetEntry {
  std::string title;
  std::string icon;  // a symbolic icon of the desktop theme
  std::function<void(ViewRef)> action;
};

// Top to bottom: "open url externally", "copy url", "share url", each acting on `url`.
[[nodiscard]] std::vector<LinkSheetEntry> linkSheetEntries(const std::string& url);

// Opens the sheet with `url` as its header and the entries above; each entry acts, then closes the
// sheet. None when the window's root view is not up.
std::shared_ptr<DialogRoute> showLinkSheet(ViewRef ref, const ulo::ThemeData& theme, const std::string& url);

}  // namespace murmel::tweet
