/*
 * Fills a scrolling column with the signed-in account's card, its two counts and a list of
 * destinations that slide and fade as the home pages move. The sign-in subscription runs rebuild,
 * which destroys the column's widgets and makes them anew; taps go through open to a named route.
 * Each destination sits in a Slide, and setAnimationValue gives every Slide its shift and opacity
 * from the last position received. That position outlives a rebuild, so new entries take their
 * place at once.
 */
#include "murmel/home/home_drawer.h"

#include <gtkmm/bin.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <cmath>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/home/home_tab_view.h"
#include "murmel/l10n/localizations.h"
#include "murmel/l10n/s.h"
#include "murmel/services/formatters.h"
#include "murmel/services/picture_loader.h"
#include "murmel/settings/general_preferences.h"
#include "ulo/image/brindle_image.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/theme/geometry.h"

namespace murmel::home {
namespace {

using ulo::px;

// An empty box that holds vertical space; the -1 leaves its width to the column.
Gtk::Widget* gap(double height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(-1, px(height));
  return box;
}

// Ellipsizing keeps a long name from raising the column's minimum width, which the drawer would
// have to take on since it never scrolls sideways.
Gtk::Label* label(const std::string& text, const char* style) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->get_style_context()->add_class(style);
  l->set_xalign(0);
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  return l;
}

// Draws its child moved sideways by a fraction of its width without asking for more room, so that the
// drawer's entries slide in without widening the drawer (and the window with it).
class Slide : public Gtk::Bin {
 public:
  // Without a window of its own there is none to move in on_size_allocate, and the child is not
  // clipped to the unshifted place.
  Slide() { set_has_window(false); }

  // Only a new allocation is queued, not a new size request: the shift changes where the child
  // stands, never how much room is asked for. An unchanged fraction costs nothing.
  void setShift(double fraction) {
    if (fraction == shift_) return;
    shift_ = fraction;
    queue_allocate();
  }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    Gtk::Widget* child = get_child();
    if (child == nullptr || !child->get_visible()) return;
    Gtk::Allocation moved = allocation;
    // The shift counts in widths of this widget: at 300 px wide, 0.25 puts the child 75 px to the
    // right and -0.25 puts it 75 px to the left, at its full width either way.
    moved.set_x(allocation.get_x() + static_cast<int>(std::lround(shift_ * allocation.get_width())));
    child->size_allocate(moved);
  }

 private:
  double shift_ = 0;
};

}  // namespace

// Built on the first call and kept for the process, so the titles stay in the language loaded
// then. Entries marked true carry the account's id to their route; the others open it without
// parameters.
const std::vector<DrawerEntry>& murmelDrawerEntries() {
  static const std::vector<DrawerEntry> entries{
      {S::current().tweet(), ulo::UloIcon::edit, "compose"},
      {S::current().live(), ulo::UloIcon::live, "live"},
      {S::current().mentions(), ulo::UloIcon::notifications, "mentions"},
      {S::current().search(), ulo::UloIcon::search, "search"},
      {"My Tweets", ulo::UloIcon::myTweets, "mytweets_list", true},
      {S::current().bookmarks(), ulo::UloIcon::bookmark, "bookmark", true},
      {S::current().likes(), ulo::UloIcon::favorite, "mylikes"},
      {S::current().lists(), ulo::UloIcon::bulletedList, "list_show", true},
      {S::current().downloadCenter(), ulo::UloIcon::download, "download_page"},
      {S::current().blacklist(), ulo::UloIcon::block, "black_list_show", true},
      {"Mute keyWord", ulo::UloIcon::volumeMuted, "mutes_list_show", true},
      {S::current().settings(), ulo::UloIcon::settings, "settings"},
  };
  return entries;
}

const std::vector<DrawerEntry>& troveDrawerEntries() {
  static const std::vector<DrawerEntry> entries{
      {"My Tweets", ulo::UloIcon::myTweets, "mytweets_list", true},
      {S::current().bookmarks(), ulo::UloIcon::bookmark, "bookmark", true},
      {S::current().likes(), ulo::UloIcon::favorite, "mylikes"},
      {S::current().settings(), ulo::UloIcon::settings, "settings"},
  };
  return entries;
}

HomeDrawer::HomeDrawer(state::ProviderContainer& container, const ulo::ThemeData& theme, bool trove,
                       HomeSettings settings)
    : container_(container), theme_(container, theme), trove_(trove), settings_(settings) {
  set_name("home-drawer");
  // With no horizontal scrolling the column's minimum width becomes the drawer's own, while a
  // column taller than the window scrolls.
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  const double base = ulo::UloSpacingThemeExtension::spacing(theme_).base;
  column_.set_border_width(static_cast<unsigned>(base));
  add(column_);
  show_all();
  user_ = container_.listen(signedInProvider, [this](const SignedIn&) { rebuild(); }, true);
  // Performance mode is read as the entries move, so a change reaches a drawer already shown.
  general_ = container_.listen(generalPreferencesProvider, [this](const GeneralPreferences&) { setAnimationValue(value_); });
}

// Both callbacks capture this, so the subscriptions are closed before the members they use go
// away.
HomeDrawer::~HomeDrawer() {
  user_.close();
  general_.close();
}

// The value goes under `key`, which need not be an id: the user card passes the screen name as
// "screenName". With either one empty the route is pushed without parameters, as for "settings".
void HomeDrawer::open(const std::string& route, const std::string& userId, const std::string& key) {
  router::PathParameters parameters;
  if (!key.empty() && !userId.empty()) parameters[key] = userId;
  (void)container_.read(routerProvider())->pushNamed(route, parameters);
}

// Starts from an empty column each time. animated_ holds plain pointers to widgets the column
// owns, so it is cleared together with them, before anything reads it again. With nobody signed in
// only the outer gaps remain and there is nothing to animate.
void HomeDrawer::rebuild() {
  ulo::destroyChildren(column_);
  animated_.clear();
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
  const HomePadding padding = homePadding(settings_, appBarHeight(theme_));
  column_.pack_start(*gap(padding.top), Gtk::PACK_SHRINK);
  column_.pack_start(*gap(spacing.base), Gtk::PACK_SHRINK);
  const data::UserData* user = container_.read(signedInProvider).user();
  if (user != nullptr) {
    // A copy, so that building the widgets does not depend on the account held by the container;
    // the click handlers in turn keep their own copies of the id or name.
    const data::UserData signedIn = *user;
    // The user card: the button is the card (its padding the base spacing, rounded by the theme).
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, px(spacing.base));
    // Without a picture address no avatar is packed and the names start at the card's left edge.
    if (const auto bigger = signedIn.profileImage ? signedIn.profileImage->bigger() : std::nullopt) {
      card->pack_start(*Gtk::make_managed<ulo::BrindleCircleAvatar>(*container_.read(pictureLoaderProvider),
                                                                    *bigger, 28),
                       Gtk::PACK_SHRINK);
    }
    auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, px(spacing.small));
    names->set_valign(Gtk::ALIGN_CENTER);
    names->pack_start(*label(signedIn.name, "headline-small"), Gtk::PACK_SHRINK);
    names->pack_start(*label("@" + signedIn.screenName, "label-medium"), Gtk::PACK_SHRINK);
    card->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
    auto* userButton = Gtk::make_managed<Gtk::Button>();
    userButton->set_name("drawer-user");
    userButton->get_style_context()->add_class("card-button");
    userButton->set_relief(Gtk::RELIEF_NONE);
    userButton->add(*card);
    userButton->signal_clicked().connect([this, name = signedIn.screenName] { open("user", name, "screenName"); });
    column_.pack_start(*userButton, Gtk::PACK_SHRINK);
    column_.pack_start(*gap(spacing.base), Gtk::PACK_SHRINK);

    // Following and followers.
    auto* counts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, px(spacing.base));
    // Both cards get the same width, however long either count's text is.
    counts->set_homogeneous(true);
    // In the interface language's digits, as every other count.
    const std::string locale = l10n::globalLocalizations().defaultLocale();
    const auto countCard = [&](const std::string& text, std::int64_t exact, const std::string& route) {
      auto* button = ulo::UloButton::card(theme_, nullptr, text, [this, route, id = signedIn.id] { open(route, id); });
      // The exact count only where the short form is not already the whole number (56, not 1.2K).
      if (const std::string full = fullCount(exact, locale); full != compactCount(exact, locale)) {
        button->set_tooltip_text(full);
      }
      button->set_name("drawer-" + route);
      return button;
    };
    counts->pack_start(*countCard(S::current().followingTitle(compactCount(signedIn.followingCount, locale)),
                                  signedIn.followingCount, "following"));
    counts->pack_start(*countCard(S::current().followersTitle(compactCount(signedIn.followersCount, locale)),
                                  signedIn.followersCount, "followers"));
    column_.pack_start(*counts, Gtk::PACK_SHRINK);
    // The first entry adds its own gap below, so three base spacings separate the counts from the
    // entries.
    column_.pack_start(*gap(spacing.base * 2), Gtk::PACK_SHRINK);

    // The entries.
    for (const DrawerEntry& entry : trove_ ? troveDrawerEntries() : murmelDrawerEntries()) {
      column_.pack_start(*gap(spacing.base), Gtk::PACK_SHRINK);
      ulo::UloListTileOptions options;
      options.titleText = entry.title;
      options.leading = ulo::makeIcon(entry.icon, 22);
      options.rounded = true;
      // An empty id makes open leave the parameter out, for routes that do not take one.
      options.onTap = [this, entry, id = signedIn.id] { open(entry.route, entry.withUserId ? id : "", "userId"); };
      auto* tile = Gtk::make_managed<ulo::UloListCard>(theme_, options);
      tile->set_name("drawer-entry-" + entry.route);
      auto* slide = Gtk::make_managed<Slide>();
      slide->add(*tile);
      column_.pack_start(*slide, Gtk::PACK_SHRINK);
      // Kept in entry order, since setAnimationValue works out each entry's place from its index
      // here.
      animated_.push_back(slide);
    }
    // The number of closing gaps, three or one, is counted again in setAnimationValue; change both
    // together, or the entries' placement is reckoned from a wrong total.
    if (!trove_) {
      for (int i = 0; i < 3; ++i) column_.pack_start(*gap(spacing.large), Gtk::PACK_SHRINK);
    } else {
      column_.pack_start(*gap(spacing.base), Gtk::PACK_SHRINK);
    }
  }
  column_.pack_start(*gap(padding.bottom), Gtk::PACK_SHRINK);
  column_.show_all();
  setAnimationValue(value_);
}

// The position is stored first, because rebuild and the performance mode listener call this again
// with the stored value to place the entries without any movement of the pages.
void HomeDrawer::setAnimationValue(double t) {
  value_ = t;
  const bool still = container_.read(generalPreferencesProvider).performanceMode;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  // Each entry follows a gap: entry j is child 2j + 1 of the column's entries, which end in three gaps
  // (one in the Trove drawer).
  const std::size_t children = 2 * animated_.size() + (trove_ ? 1 : 3);
  // With the full list's 12 entries there are 2 * 12 + 3 = 27 children and the last entry is child
  // 23; with the Trove list's 4 there are 2 * 4 + 1 = 9 and the last is child 7. The user card,
  // the counts and the gaps above the entries are not counted.
  for (std::size_t j = 0; j < animated_.size(); ++j) {
    // In performance mode every entry gets the same default placement, whatever the position or
    // text direction.
    const auto place = still ? DrawerEntryPlacement{} : drawerEntryPlacement(2 * j + 1, children, t, rtl);
    animated_[j]->set_opacity(place.opacity);
    // The cast relies on rebuild putting nothing but Slide widgets into animated_.
    static_cast<Slide*>(animated_[j])->setShift(place.shift);
  }
}

}  // namespace murmel::home
