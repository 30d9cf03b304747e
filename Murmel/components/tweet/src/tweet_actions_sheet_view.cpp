/*
 * Turns the entries of tweetActionEntries into tappable rows and opens them as a modal sheet on
 * the given host. Each row takes over its entry's action, and a tap runs that action and then
 * closes the sheet.
 */
#include <gtkmm/image.h>

#include "murmel/services/overlay_host.h"
#include "murmel/tweet/tweet_actions_sheet.h"
#include "catalogue_text.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/screen_reader_control.h"

namespace murmel::tweet {

std::shared_ptr<DialogRoute> showTweetActionsBottomSheet(OverlayHost& host, ViewRef ref, const ulo::ThemeData& theme,
                                                         const TweetDelegates& delegates,
                                                         const data::LegacyTweetData& tweet,
                                                         const std::string& signedInUserId,
                                                         const CardBoundary& boundary) {
  const int gap = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme).small);
  std::vector<Gtk::Widget*> rows;
  // Makes a new box on each call, because a widget can have only one parent and the gap is needed
  // both above and below the rows.
  const auto space = [gap] {
    auto* box = Gtk::manage(new Gtk::Box());
    box->set_size_request(-1, gap);
    return box;
  };
  rows.push_back(space());
  // The entries are taken by non-const reference so that each action can be moved into its row;
  // the list lives until the loop ends.
  for (TweetActionEntry& entry : tweetActionEntries(tweet, delegates, signedInUserId, boundary)) {
    auto* icon = Gtk::manage(new Gtk::Image());
    icon->set_from_icon_name(entry.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->set_pixel_size(20);
    auto* title = ulo::styledLabel(entry.title, "body-large", false);
    title->set_xalign(0);
    // Icon and title are separate widgets, so both need the class.
    if (entry.destructive) {
      icon->get_style_context()->add_class("tweet-sheet-destructive");
      title->get_style_context()->add_class("tweet-sheet-destructive");
    }
    ulo::UloListTileOptions options;
    options.leading = icon;
    options.title = title;
    options.rounded = true;
    options.enabled = entry.enabled;
    auto self = std::make_shared<Gtk::Widget*>(nullptr);
    options.onTap = [self, &ref, action = std::move(entry.action)] {
      auto route = *self != nullptr ? DialogRoute::of(**self) : nullptr;
      // An entry with an empty action still closes the sheet when tapped.
      if (action) action(ref);
      if (route) route->close();
    };
    auto* tile = Gtk::manage(new ulo::UloListTile(theme, std::move(options)));
    *self = tile;
    tile->set_name(entry.title);
    rows.push_back(tile);
  }
  rows.push_back(space());
  Gtk::Widget* sheet = ulo::bottomSheet(theme, rows);
  // Without a header: named after the card's button that opens it.
  ulo::readAsDialog(*sheet, catalogueText(&S::moreActions, "More"));
  // 360 is a minimum width; -1 leaves the height to the rows.
  sheet->set_size_request(360, -1);
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  return host.pushDialog(*sheet, options);
}

}  // namespace murmel::tweet
