/*
 * Shows lists as cards and the members of one list as pages, and registers both screens.
 * ListShowPage subscribes to listShowProvider, and each state it receives replaces lists_, resets
 * the lazy view's item count and swaps the loading, error or empty message below the cards. The
 * view asks item() for its rows, so the count and the rows must both follow from lists_. A tap
 * travels from a card through an idle callback to open(), which hands the list to the picker's
 * callback if there is one and otherwise pushes the list's timeline.
 */
#include "murmel/list/list_pages.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include "murmel/app_router/routes.h"
#include "murmel/services/picture_loader.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/text/one_line_label.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/sliver/spaced_items.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::list {
namespace {

using ulo::px;

// One line that fades out at its end when it does not fit.
Gtk::Label* oneLine(const std::string& text, const std::string& style) {
  // The label is managed, so it belongs to the container it is packed into; callers pack it and
  // never delete it.
  auto* label = Gtk::manage(new ulo::FadingLabel(text));
  label->get_style_context()->add_class(style);
  return label;
}

}  // namespace

// Fills the tile's options first and builds the tile from them at the end, so a new part has to be
// set on the options before that. The icon, lock, description and owner row appear only when the
// list has them, and picture_, lock_ and owner_ record which of these optional parts were built.
TwitterListCard::TwitterListCard(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                 const data::TwitterListData& list, std::function<void()> onTap) {
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  auto& loader = *container.read(pictureLoaderProvider);
  get_style_context()->add_class("tweet-card");
  get_style_context()->add_class("list-card");

  ulo::UloListTileOptions o;
  if (!list.iconUrl.empty()) {
    ulo::BrindleImageOptions image;
    image.imageUrl = list.iconUrl;
    image.width = 40;
    image.height = 40;
    auto* picture = Gtk::manage(new ulo::BrindleImage(loader, image));
    picture->set_size_request(40, 40);
    picture->set_valign(Gtk::ALIGN_START);
    o.leading = picture;
    picture_ = true;
  }
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* titleRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(spacing.small / 2)));
  titleRow->pack_start(*oneLine(list.name, "title-small"), Gtk::PACK_SHRINK);
  if (list.isPrivate()) {
    auto* lock = ulo::makeIcon(ulo::UloIcon::lock, static_cast<int>(theme.iconTheme.size));
    titleRow->pack_start(*lock, Gtk::PACK_SHRINK);
    lock_ = true;
  }
  column->pack_start(*titleRow, Gtk::PACK_SHRINK);
  if (!list.description.empty()) {
    Gtk::Label* description = ulo::styledLabel(list.description, "body-large");
    description->set_xalign(0);
    description->set_lines(2);
    description->set_ellipsize(Pango::ELLIPSIZE_END);
    column->pack_start(*description, Gtk::PACK_SHRINK);
  }
  if (list.user) {
    const data::UserData& owner = *list.user;
    auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(spacing.small)));
    row->set_margin_top(px(spacing.small));
    // Both the image and its normal-size address can be absent. The row then starts with the
    // owner's name.
    if (owner.profileImage && owner.profileImage->normal()) {
      auto* avatar = Gtk::manage(new ulo::BrindleCircleAvatar(loader, *owner.profileImage->normal(), 8));
      avatar->set_size_request(16, 16);
      avatar->set_valign(Gtk::ALIGN_CENTER);
      row->pack_start(*avatar, Gtk::PACK_SHRINK);
    }
    row->pack_start(*oneLine(owner.name, "body-medium"), Gtk::PACK_SHRINK);
    Gtk::Label* handle = oneLine("@" + owner.screenName, "body-medium");
    // Keeps the "@" in front of the name when the interface runs from right to left.
    handle->set_direction(Gtk::TEXT_DIR_LTR);
    row->pack_start(*handle, Gtk::PACK_SHRINK);
    column->pack_start(*row, Gtk::PACK_SHRINK);
    owner_ = true;
  }
  o.title = column;
  // The glyph's shape tells the states apart, not its colour alone: a filled pin or its outline.
  auto* pin = ulo::makeIcon(list.pinned ? ulo::UloIcon::pin : ulo::UloIcon::pinOutline, 18);
  pin->set_name("list-pin");
  // A click on the pin is the pin's and does nothing: it neither opens nor picks the list.
  auto* pinArea = Gtk::manage(new Gtk::EventBox());
  pinArea->set_name("list-pin-area");
  pinArea->add(*pin);
  // Returning true ends GTK's handling of the event, so it does not travel up to the tile around
  // the pin. Press and release are both held back, or the tile would see half a click.
  pinArea->signal_button_press_event().connect([](GdkEventButton*) { return true; });
  pinArea->signal_button_release_event().connect([](GdkEventButton*) { return true; });
  o.trailing = pinArea;
  o.rounded = true;
  o.crossAxisAlignment = Gtk::ALIGN_START;
  o.multilineTitle = true;
  o.onTap = std::move(onTap);
  tile_ = Gtk::manage(new ulo::UloListTile(theme, o));
  pack_start(*tile_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Builds the view from the inside out: spacers and state area, scroll helpers, app bar, scaffold.
// Later parts keep pointers to earlier ones, so the order of these steps matters.
ListShowPage::ListShowPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string userId,
                           OnListSelected onListSelected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(std::make_shared<const ulo::ThemeData>(theme)),
      userId_(std::move(userId)),
      onListSelected_(std::move(onListSelected)) {
  get_style_context()->add_class("list-show-page");
  const double base = ulo::UloSpacingThemeExtension::spacing(*theme_).base;
  list_ = Gtk::manage(new ulo::LazySliverView([this](std::size_t i) { return item(i); }, 96));
  // A scroll view with no control in it takes the focus itself (to scroll by keys): the page's title names it.
  ulo::nameForScreenReader(*list_, S::current().lists());
  auto* top = Gtk::manage(new Gtk::Box());
  top->set_size_request(-1, px(base));
  list_->addLeadingSliver(*top);
  stateSliver_.show();
  // This area sits between the cards and the bottom spacer, and onState() fills it with a message
  // when there are no cards to show.
  list_->addTrailingSliver(stateSliver_, true);
  auto* bottom = Gtk::manage(new Gtk::Box());
  bottom->set_size_request(-1, px(base));
  list_->addTrailingSliver(*bottom);
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  // Takes a plain pointer to direction_, which therefore has to exist before this line; the
  // floating app bar below depends on scrollToTop_ in the same way.
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(), px(base), 16);
  // Opened from its own rail entry the page is the branch's first: nothing lies behind it to go back to.
  const bool pushed = container_.read(routerProvider())->canPop();
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(*theme_, S::current().lists(), {},
                                                          pushed ? ulo::AppBarLeading::back : ulo::AppBarLeading::none, [this] {
    (void)container_.read(routerProvider())->pop();
  }, S::current().back()));
  appBar->show_all();
  floating_ = std::make_unique<ulo::FloatingAppBar>(*list_, *appBar, scrollToTop_.get());
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*floating_));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Subscribes last, because onState() uses list_, stateSliver_ and theme_, which must be in place
  // before a state can arrive.
  subscription_ = container_.listen(listShowProvider(userId_), [this](const ListShowState& s) { onState(s); }, true);
}

// Closing here, before the members are destroyed, keeps a late state from reaching onState() on a
// half-destroyed page.
ListShowPage::~ListShowPage() { subscription_.close(); }

// Finds the card by undoing what item() built: the entry number becomes an item number, and the
// card is looked for among the children of the inset box. A missing widget or a gap gives nullptr,
// since dynamic_cast passes null through.
TwitterListCard* ListShowPage::card(std::size_t i) const {
  Gtk::Widget* w = list_->itemWidget(ulo::itemOfEntry(i));
  auto* box = dynamic_cast<Gtk::Box*>(w);
  if (box == nullptr) return nullptr;
  for (Gtk::Widget* child : box->get_children())
    if (auto* card = dynamic_cast<TwitterListCard*>(child)) return card;
  return nullptr;
}

void ListShowPage::open(std::size_t i) {
  // A new state may have shortened lists_ between the tap and this call. If entry 4 was tapped and
  // only 3 lists are left, nothing opens.
  if (i >= lists_.size()) return;
  // A copy, because the callback may destroy the page, and lists_ with it, while it still reads
  // the list.
  const data::TwitterListData chosen = lists_[i];
  if (onListSelected_) {
    // The picker's caller closes this page: copy the callback first, it goes with the page.
    const OnListSelected selected = onListSelected_;
    // The page may be gone once this returns, so no member may be touched afterwards.
    selected(chosen);
    return;
  }
  (void)container_.read(routerProvider())->pushNamed("list_timeline", {{"listId", chosen.id}}, {{"name", chosen.name}});
}

std::unique_ptr<Gtk::Widget> ListShowPage::item(std::size_t index) {
  const int base = px(ulo::UloSpacingThemeExtension::spacing(*theme_).base);
  // Items are gaps as well as cards. This mapping has to match spacedItemCount() in onState(),
  // which keeps the entry within lists_.
  const auto entry = ulo::entryOfItem(index);
  if (!entry) return ulo::gapItem(base);
  const std::size_t i = *entry;
  // The tap runs on a later turn: choosing a list for a home tab closes this page.
  auto onTap = [this, i, alive = std::weak_ptr<int>(alive_)] {
    // The idle callback can outlive the page. alive_ goes with the page, so the weak pointer is
    // tested before anything is reached through this.
    Glib::signal_idle().connect_once([this, i, alive] {
      if (!alive.expired()) open(i);
    });
  };
  auto* card = Gtk::manage(new TwitterListCard(container_, *theme_, lists_.at(i), onTap));
  card->set_name("list-card-" + lists_.at(i).id);
  return ulo::insetItem(*card, base);
}

// The cards are reset on every state, the message area only when the state's text changes.
void ListShowPage::onState(const ListShowState& state) {
  const auto* data = state.as<ListShowState::Data>();
  // Any state but Data empties the list, so old cards do not stay beside a spinner or an error.
  lists_ = data != nullptr ? data->subscriptions : std::vector<data::TwitterListData>{};
  list_->reset(ulo::spacedItemCount(lists_.size()));
  const std::string kind = state.toString();
  // The text of a Data state carries only its count and cursor, so two different sets of 3 lists
  // compare equal. That is harmless here: the cards were already reset above, and Data puts
  // nothing in the message area.
  if (kind == shownKind_) return;
  shownKind_ = kind;
  ulo::destroyChildren(stateSliver_);
  Gtk::Widget* shown = nullptr;
  if (state.as<ListShowState::Loading>()) {
    shown = ulo::loadingIndicator(*theme_);
  } else if (state.as<ListShowState::Error>()) {
    shown = Gtk::manage(new ulo::LoadingError(*theme_, "error requesting lists", [this] {
      direction_->set(ulo::ScrollDirection::idle);
      container_.read(listShowProvider(userId_).notifier()).load();
    }));
  } else if (state.as<ListShowState::NoData>()) {
    shown = Gtk::manage(new ulo::InfoMessage(*theme_, "", "no lists exist"));
  }
  if (shown != nullptr) {
    stateSliver_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    shown->show_all();
  }
  // The area stretches only while it holds a message; under cards it is empty.
  list_->setTrailingFill(stateSliver_, shown != nullptr);
}

// Paging and display come from the base class; this one supplies the source and the texts. A list
// called "Fonts" gets the title "Fonts members".
ListMembersPage::ListMembersPage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                 const std::string& listId, const std::string& name)
    : user_rows::PaginatedUsersPage(container, theme, user_rows::usersSource(container, listMembersProvider(listId)),
                                    name + " members", "no members found", S::current().errorLoading()) {}

void registerListScreens() {
  registerScreen("ListShowPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The reference form of any_cast throws std::bad_any_cast when a route passes arguments of
    // another type.
    const auto& args = std::any_cast<const UserListPageArgs&>(request.arguments);
    OnListSelected selected;
    // The pointer form gives null instead of throwing, so a route without a callback leaves
    // selected empty, and open() then pushes the timeline.
    if (const auto* f = std::any_cast<OnListSelected>(&args.onSelected)) selected = *f;
    return Gtk::manage(new ListShowPage(*request.container, request.container->read(brindleThemeProvider).themeData(),
                                        args.userId, std::move(selected)));
  });
  registerScreen("ListMembersPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    const auto& args = std::any_cast<const ListPageArgs&>(request.arguments);
    return Gtk::manage(new ListMembersPage(*request.container,
                                           request.container->read(brindleThemeProvider).themeData(), args.listId,
                                           args.name));
  });
}

}  // namespace murmel::list
