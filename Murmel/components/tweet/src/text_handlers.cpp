/*
 * Turns a tweet's stored entities into spans for the text widget, supplies the default reactions
 * to taps on them, and builds the sheet that a long press on a link opens. setDefaultTextHandlers
 * installs these reactions as callbacks that run long after it has returned. Tap and long press
 * both resolve a link through linkTarget, so they act on the same address. The sheet's rows come
 * from linkSheetEntries, and showLinkSheet wraps each row's action so that the sheet closes after
 * it.
 */
#include "murmel/tweet/text_handlers.h"

#include <gtkmm/image.h>

#include "murmel/settings/theme_providers.h"
#include "murmel/app_router/routes.h"
#include "murmel/async/crash.h"
#include "murmel/log/logger.h"
#include "murmel/router/router.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/url_launcher.h"
#include "ulo/icons/icons.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"

namespace murmel::tweet {

// Spans come out grouped by kind, not by their place in the text, and the index starts again at 0
// for each kind: two hashtags and one link give 0, 1, 0. An index therefore means something only
// together with its kind.
std::vector<ulo::TextEntity> textEntities(const data::EntitiesData& e) {
  using K = ulo::TextEntityKind;
  std::vector<ulo::TextEntity> out;
  for (std::size_t i = 0; i < e.hashtags.size(); ++i) out.push_back({K::hashtag, e.hashtags[i].text, "", std::nullopt, i, ""});
  // Cashtags are no spans: a "$" word stays plain text, even in a record stored with some.
  for (std::size_t i = 0; i < e.userMentions.size(); ++i) {
    out.push_back({K::mention, e.userMentions[i].handle, "", std::nullopt, i, ""});
  }
  for (std::size_t i = 0; i < e.urls.size(); ++i) {
    out.push_back({K::url, e.urls[i].url, e.urls[i].displayUrl, std::nullopt, i, e.urls[i].expandedUrl});
  }
  // Media spans carry no expanded address, so linkTarget falls back to their short one.
  for (std::size_t i = 0; i < e.media.size(); ++i) {
    out.push_back({K::media, e.media[i].url, e.media[i].displayUrl, std::nullopt, i, ""});
  }
  return out;
}

void defaultOnHashtagTap(ViewRef ref, const ulo::TextEntity& tag) {
  ref.read(routerProvider())->pushNamed("all_search", {}, {{"query", "#" + tag.text}});
}

void defaultOnUserMentionTap(ViewRef ref, const ulo::TextEntity& mention) {
  auto& router = *ref.read(routerProvider());
  // A tap on the user whose page is already showing stops here; otherwise the same page would be
  // stacked on itself.
  if (isUserPageOf(router.location(), mention.text)) return;
  router.pushNamed("user", {{"screenName", mention.text}});
}

std::string linkTarget(const ulo::TextEntity& link) {
  return link.expandedUrl.empty() ? link.text : link.expandedUrl;
}

void defaultOnUrlTap(ViewRef ref, const ulo::TextEntity& link) {
  // The light haptic tick before it has no desktop counterpart.
  ref.read(launcherProvider)(linkTarget(link));
}

void defaultOnUrlLongPress(ViewRef ref, const ulo::TextEntity& link, const ulo::ThemeData& theme) {
  showLinkSheet(ref, theme, linkTarget(link));
}

// The link sheet opens in the program's theme of the moment, not in the one the text was made in.
void setDefaultTextHandlers(ulo::TwitterTextOptions& options, ViewRef ref, const ulo::ThemeData& /*theme*/) {
  // The handlers keep ref by reference and use it at a later tap, so what it refers to must
  // outlive the text that holds these options.
  options.onHashtagTap = [&ref](const ulo::TextEntity& e) { defaultOnHashtagTap(ref, e); };
  options.onUserMentionTap = [&ref](const ulo::TextEntity& e) { defaultOnUserMentionTap(ref, e); };
  options.onUrlTap = [&ref](const ulo::TextEntity& e) { defaultOnUrlTap(ref, e); };
  // The theme is read when the sheet opens: a change of theme since the text was made replaced it.
  options.onUrlLongPress = [&ref](const ulo::TextEntity& e) {
    defaultOnUrlLongPress(ref, e, ref.read(brindleThemeProvider).themeData());
  };
}

// Each action captures its own copy of url, because it runs after the caller's string may be gone.
// The external entry passes true as the launcher's second argument, which a plain tap leaves out.
std::vector<LinkSheetEntry> linkSheetEntries(const std::string& url) {
  return {
      {"open url externally", std::string(ulo::iconName(ulo::UloIcon::openExternal)), [url](ViewRef ref) { ref.read(launcherProvider)(url, true); }},
      {"copy url", std::string(ulo::iconName(ulo::UloIcon::copy)), [url](ViewRef) { copyToClipboard(url); }},
      {"share url", std::string(ulo::iconName(ulo::UloIcon::share)), [url](ViewRef ref) { shareLink(ref, url); }},
  };
}

// Returns the open sheet's route, or null when opening it threw, so callers must check before
// using it.
std::shared_ptr<DialogRoute> showLinkSheet(ViewRef ref, const ulo::ThemeData& theme, const std::string& url) {
  std::vector<Gtk::Widget*> rows;
  auto* header = ulo::bottomSheetHeader(theme, url);
  rows.push_back(header);
  for (LinkSheetEntry& entry : linkSheetEntries(url)) {
    auto* icon = Gtk::manage(new Gtk::Image());
    icon->set_from_icon_name(entry.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->set_pixel_size(20);
    ulo::UloListTileOptions options;
    options.leading = icon;
    options.titleText = entry.title;
    options.rounded = true;
    // The tap callback has to be in the options before the tile exists, so it gets a shared cell
    // that is filled in once the tile is made.
    auto self = std::make_shared<Gtk::Widget*>(nullptr);
    options.onTap = [self, &ref, action = std::move(entry.action)] {
      // The route is looked up before the action and closed after it, so closing does not depend
      // on the tile still being in place by then.
      auto route = *self != nullptr ? DialogRoute::of(**self) : nullptr;
      action(ref);
      if (route) route->close();
    };
    auto* tile = Gtk::manage(new ulo::UloListTile(theme, std::move(options)));
    *self = tile;
    tile->set_name(entry.title);
    rows.push_back(tile);
  }
  Gtk::Widget* sheet = ulo::bottomSheet(theme, rows);
  sheet->set_size_request(360, -1);
  sheet->set_name("link-sheet");
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  try {
    return ref.read(dialogServiceProvider)->open(*sheet, options);
  } catch (...) {
    log::Logger::get("TwitterText").warning("no link sheet", async::describe(std::current_exception()));
    return nullptr;
  }
}

}  // namespace murmel::tweet
