/*
 * Builds account rows on demand: the list holds the accounts and, when its view asks for an item,
 * makes either a gap or a card, and each card contains the two count buttons. A card copies its
 * account, so it does not depend on the list's vector, which setUsers replaces. Opening an account
 * or one of its counts ends in the push helper, which names a route and passes one argument. The
 * container is held by reference throughout and must outlive the widgets.
 */
#include "murmel/user_rows/user_rows.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/label.h>

#include "murmel/app_router/routes.h"
#include "murmel/l10n/localizations.h"
#include "murmel/l10n/s.h"
#include "murmel/services/formatters.h"
#include "murmel/services/picture_loader.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/tweet/text_handlers.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/image/brindle_image.h"
#include "ulo/sliver/spaced_items.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/focus_row.h"
#include "ulo/widgets/control_name.h"
#include "murmel/settings/general_preferences.h"
#include "ulo/text/one_line_label.h"
#include "ulo/widgets/nested_control.h"
#include "ulo/theme/geometry.h"

namespace murmel::user_rows {
namespace {

using ulo::px;

void push(state::ProviderContainer& container, const std::string& route, const std::string& key,
          const std::string& value) {
  (void)container.read(routerProvider())->pushNamed(route, {{key, value}});
}

// One line that fades out at its end when it does not fit.
Gtk::Label* oneLine(const std::string& text, const std::string& style) {
  auto* label = Gtk::manage(new ulo::FadingLabel(text));
  label->get_style_context()->add_class(style);
  return label;
}

}  // namespace

ConnectionCountText connectionCountText(std::int64_t count, Connections which, const std::string& locale) {
  // The compact form of 0 is empty on the cards' action rows; a count row says 0.
  const std::string compact = count == 0 ? fullCount(0, locale) : compactCount(count, locale);
  const std::string full = fullCount(count, locale);
  // The words come from the current S and the digits from the locale argument, so a caller has to
  // keep the two on the same language.
  const std::string label =
      which == Connections::following ? S::current().followingTitle(compact) : S::current().followersTitle(compact);
  // Comparing the finished strings, not the count with a threshold, leaves the decision to the
  // locale: 12345 gives "12K" and "12,345" in English, hence a tooltip, while German writes
  // "12.345" both times, hence none.
  return {label, compact == full ? std::string() : full};
}

LegacyUserConnectionsCount::LegacyUserConnectionsCount(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                       const data::UserData& user) {
  const double small = ulo::UloSpacingThemeExtension::spacing(theme).small;
  set_selection_mode(Gtk::SELECTION_NONE);
  set_orientation(Gtk::ORIENTATION_HORIZONTAL);
  set_column_spacing(static_cast<guint>(px(small)));
  set_homogeneous(false);
  // Equal minimum and maximum keep the two buttons side by side; with a lower minimum a narrow
  // card could wrap them onto two lines.
  set_min_children_per_line(2);
  set_max_children_per_line(2);
  get_style_context()->add_class("user-connections-count");
  // Copied because the click handlers below run long after the constructor's user reference may
  // have gone.
  const std::string id = user.id;
  const std::string locale = l10n::globalLocalizations().defaultLocale();
  auto make = [&](std::int64_t count, Connections which, const std::string& route) {
    const ConnectionCountText text = connectionCountText(count, which, locale);
    ulo::UloButton* button = ulo::UloButton::card(theme, nullptr, text.label,
                                                  [&container, id, route] { push(container, route, "userId", id); },
                                                  small);
    if (!text.tooltip.empty()) button->set_tooltip_text(text.tooltip);
    auto* child = Gtk::manage(new Gtk::FlowBoxChild());
    child->add(*button);
    // A flow box child takes the focus by default, which would give the keyboard an extra stop in
    // front of each button.
    child->set_can_focus(false);
    child->set_margin_top(px(small));
    child->set_margin_bottom(px(small));
    // The followers' button has the small spacing at its sides as well.
    if (which == Connections::followers) {
      child->set_margin_start(px(small));
      child->set_margin_end(px(small));
    }
    add(*child);
    return button;
  };
  // Each call also adds its button to the box, so the order of these two lines is the order on
  // screen.
  following_ = make(user.followingCount, Connections::following, "following");
  followers_ = make(user.followersCount, Connections::followers, "followers");
  set_halign(Gtk::ALIGN_START);
}

LegacyUserCard::LegacyUserCard(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user)
    : container_(container), user_(std::move(user)) {
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  get_style_context()->add_class("tweet-card");
  get_style_context()->add_class("user-card");
  // An event box takes no focus by default; without this the key handler and the focus ring would
  // never come into play for the card itself.
  set_can_focus(true);
  ulo::nameForScreenReader(*this, user_.name + " @" + user_.screenName);
  add_events(Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);

  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(spacing.base)));
  row->set_border_width(static_cast<guint>(px(spacing.base)));
  // Without a picture no avatar is packed, and the text column takes the whole width of the row.
  if (user_.profileImage && user_.profileImage->normal()) {
    auto& loader = *container_.read(pictureLoaderProvider);
    auto* avatar = Gtk::manage(new ulo::BrindleCircleAvatar(loader, *user_.profileImage->normal(), 24));
    avatar->set_valign(Gtk::ALIGN_START);
    row->pack_start(*avatar, Gtk::PACK_SHRINK);
  }
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  column->pack_start(*oneLine(user_.name, "title-medium"), Gtk::PACK_SHRINK);
  Gtk::Label* handle = oneLine("@" + user_.screenName, "body-medium");
  // Keeps the "@" in front of the name in a right-to-left interface as well.
  handle->set_direction(Gtk::TEXT_DIR_LTR);
  column->pack_start(*handle, Gtk::PACK_SHRINK);
  column->pack_start(*ulo::smallVerticalSpacer(theme), Gtk::PACK_SHRINK);
  if (user_.description && !user_.description->empty()) {
    // A second spacer, on top of the one just packed, sets the description off from the handle; a
    // single one follows it. Without a description, two spacers still separate the handle from the
    // counts.
    column->pack_start(*ulo::smallVerticalSpacer(theme), Gtk::PACK_SHRINK);
    ulo::TwitterTextOptions text;
    text.text = *user_.description;
    if (user_.descriptionEntities) text.entities = tweet::textEntities(*user_.descriptionEntities);
    text.maxLines = 5;
    text.lineHeight = 1.4;
    text.plainEntities = true;
    // Selectable as a list's tweet texts are, when the general settings say so; a click that selects
    // nothing opens the user, as anywhere on the card.
    text.selectable = container_.read(generalPreferencesProvider).listCopyMode;
    text.onTap = [this] { open(); };
    // Entities keep the text's own look and do nothing on a click: the whole card opens the user. Only a
    // link's held press (or right click) is its own: the link's sheet, in the theme of the moment.
    text.onUrlLongPress = [&container = container_](const ulo::TextEntity& link) {
      tweet::defaultOnUrlLongPress(container, link, container.read(brindleThemeProvider).themeData());
    };
    auto* description = Gtk::manage(new ulo::TwitterText(std::move(text)));
    description->get_style_context()->add_class("user-description");
    column->pack_start(*description, Gtk::PACK_SHRINK);
  }
  column->pack_start(*ulo::smallVerticalSpacer(theme), Gtk::PACK_SHRINK);
  counts_ = Gtk::manage(new LegacyUserConnectionsCount(container_, theme, user_));
  column->pack_start(*counts_, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  add(*row);
  show_all();
}

// The user page is opened by screen name, whereas the lists behind the counts are opened by the
// account's id.
void LegacyUserCard::open() { push(container_, "user", "screenName", user_.screenName); }

// Returning false passes the event on, so other mouse buttons and clicks on a count stay available
// to handlers further out; true ends it here once the user page is opened.
bool LegacyUserCard::on_button_release_event(GdkEventButton* event) {
  // A count's button has opened its list: the user page would go over it.
  if (event->button != 1 || ulo::onNestedControl(event, *this)) return false;
  open();
  return true;
}

bool LegacyUserCard::on_focus(Gtk::DirectionType direction) { return ulo::focusRow(*this, direction); }

bool LegacyUserCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The base call draws the child widgets too, so it has to run before the ring is painted.
  const bool drawn = Gtk::EventBox::on_draw(cr);
  // The theme's focus ring (an event box draws none of its own), over the content.
  if (has_visible_focus()) get_style_context()->render_focus(cr, 0, 0, get_allocated_width(), get_allocated_height());
  return drawn;
}

bool LegacyUserCard::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_space) {
    open();
    return true;
  }
  // Other keys go to the base class, so that they are not swallowed by the card.
  return Gtk::EventBox::on_key_press_event(event);
}

LegacyUserList::LegacyUserList(state::ProviderContainer& container, const ulo::ThemeData& theme,
                               std::vector<data::UserData> users, std::vector<Gtk::Widget*> beginSlivers,
                               std::vector<Gtk::Widget*> endSlivers)
    : ulo::LazySliverView([this](std::size_t i) { return item(i); }, 160),
      container_(container),
      theme_(std::make_shared<const ulo::ThemeData>(theme)),
      users_(std::move(users)) {
  for (Gtk::Widget* sliver : beginSlivers) addLeadingSliver(*sliver);
  for (Gtk::Widget* sliver : endSlivers) addTrailingSliver(*sliver);
  // Set last, because the count tells the view it may ask for items, and item() reads the members
  // initialised above. Three accounts give five items: three cards and two gaps.
  setCount(ulo::spacedItemCount(users_.size()));
}

void LegacyUserList::setUsers(std::vector<data::UserData> users) {
  // Tests whether the old accounts are a prefix of the new ones: ids 1, 2 followed by 1, 2, 3 only
  // raise the count from 3 items to 5, while 2, 1 or just 1 leads to a reset. The size check must
  // come first, since std::equal reads as many new entries as there are old ones. Ids alone
  // decide, so changed counts on a known account cause no reset. An empty old list is a prefix of
  // any list.
  const bool grew = users.size() >= users_.size() &&
                    std::equal(users_.begin(), users_.end(), users.begin(),
                               [](const auto& a, const auto& b) { return a.id == b.id; });
  // Replaced before the count changes, so that an item requested by setCount or reset is built
  // from the new accounts.
  users_ = std::move(users);
  const std::size_t count = ulo::spacedItemCount(users_.size());
  if (grew) {
    setCount(count);
  } else {
    reset(count);
  }
}

std::unique_ptr<Gtk::Widget> LegacyUserList::item(std::size_t index) {
  const int base = px(ulo::UloSpacingThemeExtension::spacing(*theme_).base);
  // Even indexes are cards and odd ones gaps: item 0 is account 0, item 1 a gap, item 2 account 1.
  // A gap has no entry. The count must match users_, as at() throws for an entry beyond its end.
  const auto entry = ulo::entryOfItem(index);
  if (!entry) return ulo::gapItem(base);
  return ulo::insetItem(*Gtk::manage(new LegacyUserCard(container_, *theme_, users_.at(*entry))), 0);
}

}  // namespace murmel::user_rows
