/*
 * Builds the page on which home tabs are renamed, given icons, reordered, hidden, removed and
 * added. HomeTabCustomization listens to the tab configuration, and show() draws one card per
 * entry. The controls on a card leave the widgets alone and call the configuration's notifier; the
 * changed configuration then reaches show() through the listener. Card handlers carry the entry's
 * index from when the card was made, so a change of order or count needs new cards. shown_ keeps
 * the configuration last drawn, which show() compares with the next one and openIconDialog()
 * reads.
 */
#include "murmel/home/home_tab_customization.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <map>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/home/home_layout.h"
#include "murmel/home/home_tab_configuration_notifier.h"
#include "murmel/home/home_tab_view.h"
#include "murmel/l10n/s.h"
#include "murmel/startup/theme_providers.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/value_animation.h"
#include "ulo/theme/geometry.h"

namespace murmel::home {
namespace {

using ulo::px;

// The drag source and the drop target share this list, so a handle's data matches what a card
// accepts. TARGET_SAME_APP keeps drags from other programs out.
const std::vector<Gtk::TargetEntry>& dragTargets() {
  static const std::vector<Gtk::TargetEntry> targets{Gtk::TargetEntry("murmel/home-tab", Gtk::TARGET_SAME_APP)};
  return targets;
}

// The button is managed, so the caller has to put it into a container that will own it. The icon
// shows no text, which is why a name is required.
Gtk::Button* iconButton(Gtk::Widget* icon, const std::string& name, std::function<void()> onTap) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class("transparent");
  button->get_style_context()->add_class("compact");
  button->set_relief(Gtk::RELIEF_NONE);
  ulo::nameControl(*button, name);
  button->add(*icon);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->signal_clicked().connect(std::move(onTap));
  return button;
}

// The theme's icon size, which every icon here takes.
int ambientIconSize(const ulo::ThemeData& theme) { return px(theme.iconTheme.size); }

Gtk::Widget* primary(Gtk::Widget* icon) {
  icon->get_style_context()->add_class("primary-text");
  return icon;
}

}  // namespace

HomeTabCustomization::HomeTabCustomization(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(container, container.read(brindleThemeProvider).themeData()) {
  set_name("HomeTabCustomization");
  pack_start(column_, Gtk::PACK_SHRINK);
  show_all();
  // Listening starts last because show() fills column_ and needs container_ and theme_ ready.
  configuration_ = container_.listen(
      homeTabConfigurationProvider, [this](const HomeTabConfiguration& c) { show(c); }, true);
}

// The listener captures this, so it is closed here; a later change would otherwise call show() on
// a destroyed object.
HomeTabCustomization::~HomeTabCustomization() { configuration_.close(); }

// Takes one of two paths: a change of names alone updates the fields in place, anything else
// destroys the cards and builds them again.
void HomeTabCustomization::show(const HomeTabConfiguration& configuration) {
  // Typing renames the entry at every key: while only names changed, the fields stay (and keep the caret).
  if (configuration.entries.size() == shown_.entries.size() && !cards_.empty()) {
    bool onlyNames = true;
    for (std::size_t i = 0; i < configuration.entries.size(); ++i) {
      HomeTabEntry a = configuration.entries[i];
      HomeTabEntry b = shown_.entries[i];
      // With the old name copied in, the comparison covers every other part of the entry. Renaming
      // "News" to "New" leaves a == b true, while hiding the tab as well makes it false and forces
      // a rebuild.
      a.name = b.name;
      onlyNames = onlyNames && a == b;
    }
    if (onlyNames) {
      for (std::size_t i = 0; i < names_.size(); ++i) {
        // names_ runs parallel to the entries, as makeCard() appends one field per entry. The
        // field being typed in already holds the new name and is left alone.
        if (names_[i]->get_text() != configuration.entries[i].name) names_[i]->set_text(configuration.entries[i].name);
      }
      shown_ = configuration;
      return;
    }
  }
  // A card whose entry was shown or hidden fades to its new opacity rather than jumping there.
  std::map<std::string, bool> wasVisible;
  // Has to be read before shown_ is overwritten. Keying by id rather than position lets a card
  // that also moved fade from its own earlier state.
  for (const HomeTabEntry& e : shown_.entries) wasVisible.emplace(e.id, e.visible);
  shown_ = configuration;
  // The animations go before the cards, since their callbacks hold plain pointers to them.
  fades_.clear();
  ulo::destroyChildren(column_);
  // These pointers refer to widgets just destroyed. names_ must also be empty because makeCard()
  // appends to it.
  cards_.clear();
  names_.clear();
  addList_ = nullptr;
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
  // Clear of the home bar when it floats at the top, then the small gap.
  const double top = homePaddingNow(container_, theme_).top;
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, px(top + spacing.small));
  column_.pack_start(*gap, Gtk::PACK_SHRINK);
  const auto duration =
      std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationThemeExtension::animation(theme_).short_);
  for (std::size_t i = 0; i < configuration.entries.size(); ++i) {
    const HomeTabEntry& entry = configuration.entries[i];
    Gtk::Box* card = makeCard(i, entry);
    card->set_margin_bottom(px(spacing.small));
    const auto opacity = [](bool visible) { return visible ? 1.0 : kHiddenOpacity; };
    card->set_opacity(opacity(entry.visible));
    // Hiding a visible entry runs from 1.0 down to kHiddenOpacity, showing it runs the other way.
    // An entry that is new or whose visibility did not change gets its final opacity at once.
    if (const auto was = wasVisible.find(entry.id); was != wasVisible.end() && was->second != entry.visible) {
      auto& fade = fades_.emplace_back(std::make_unique<ulo::ValueAnimation>(*card));
      // Puts the card back to its old opacity so that it does not appear at the final one before
      // the fade starts.
      card->set_opacity(opacity(was->second));
      fade->run(opacity(was->second), opacity(entry.visible), duration, [card](double v) { card->set_opacity(v); });
    }
    column_.pack_start(*card, Gtk::PACK_SHRINK);
    cards_.push_back(card);
  }
  if (configuration.canAddMoreLists()) {
    ulo::UloListTileOptions options;
    options.titleText = S::current().addList();
    options.leading = ulo::makeIcon(ulo::UloIcon::add, 20);
    options.rounded = true;
    options.onTap = [this] {
      // Read at the tap, so the picker gets whoever is signed in at that moment; with no user the
      // id passed is "0".
      const data::UserData* user = container_.read(signedInProvider).user();
      auto* container = &container_;
      // The tabs' notifier is looked up when the list is picked: the page that opened the picker (and
      // with it the notifier it held) may be gone by then.
      std::function<void(const data::TwitterListData&)> onSelected = [container](const data::TwitterListData& list) {
        (void)container->read(routerProvider())->pop();
        container->read(homeTabConfigurationProvider.notifier()).addList(list);
      };
      (void)container_.read(routerProvider())
          ->pushNamed("list_show", {{"userId", user != nullptr ? user->id : "0"}}, {}, onSelected);
    };
    auto* add = Gtk::make_managed<ulo::UloListTile>(theme_, options);
    add->get_style_context()->add_class("home-add-list");
    add->set_name("home-add-list");
    column_.pack_start(*add, Gtk::PACK_SHRINK);
    addList_ = add;
  }
  // New GTK 3 widgets start hidden, so the rebuilt column has to be shown again.
  column_.show_all();
}

// Also appends the card's name field to names_, so it must be called once per entry, in order,
// after names_ was cleared.
Gtk::Box* HomeTabCustomization::makeCard(std::size_t index, const HomeTabEntry& entry) {
  // The handlers below keep this reference, so the notifier has to live as long as the card.
  auto& tabs = container_.read(homeTabConfigurationProvider.notifier());
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  card->set_name("home-tab-card-" + std::to_string(index));
  card->get_style_context()->add_class("home-customization-card");
  if (!entry.visible) card->get_style_context()->add_class("hidden-entry");

  const int iconSize = ambientIconSize(theme_);
  auto* icon = iconButton(primary(homeTabEntryIcon(entry.icon, iconSize)), S::current().changeIcon(),
                          [this, index] { (void)openIconDialog(index); });
  icon->set_name("home-tab-icon");
  card->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* name = Gtk::make_managed<Gtk::Entry>();
  name->set_text(entry.name);
  name->set_has_frame(false);
  // No hint: an empty name is a tab that shows its icon alone.
  ulo::nameForScreenReader(*name, S::current().tabName());
  name->get_style_context()->add_class("title-medium");
  name->get_style_context()->add_class("home-tab-name");
  // Connected after set_text(), so filling in the stored name is not reported as a rename.
  name->signal_changed().connect([&tabs, index, name] { tabs.changeName(index, name->get_text()); });
  card->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  names_.push_back(name);

  // Icon and label both tell the present mode, not the one a click switches to.
  auto* media = iconButton(primary(ulo::makeIcon(entry.mediaModel ? ulo::UloIcon::grid : ulo::UloIcon::feed, iconSize)),
                           entry.mediaModel ? S::current().showingMediaGrid() : S::current().showingTweets(),
                           [&tabs, index] { tabs.switchMediaModel(index); });
  media->set_name("home-tab-media");
  card->pack_start(*media, Gtk::PACK_SHRINK);

  // An entry that cannot be removed gets a button to hide or show it instead.
  if (entry.removable()) {
    auto* remove = iconButton(primary(ulo::makeIcon(ulo::UloIcon::close, iconSize)), S::current().remove(),
                              [&tabs, index] { tabs.remove(index); });
    remove->set_name("home-tab-remove");
    card->pack_start(*remove, Gtk::PACK_SHRINK);
  } else {
    // Here the icon tells the present state but the label names the action: a visible entry shows
    // the visible icon and reads as "hide".
    auto* visibility = iconButton(primary(ulo::makeIcon(entry.visible ? ulo::UloIcon::visible : ulo::UloIcon::hidden, iconSize)),
                                  entry.visible ? S::current().hide() : S::current().show(), [&tabs, index] { tabs.toggleVisible(index); });
    visibility->set_name("home-tab-visibility");
    card->pack_start(*visibility, Gtk::PACK_SHRINK);
  }

  // The handle drags the card; dropped on another card it takes that card's place.
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_name("home-tab-handle");
  // Three bars, with the base spacing above, below and at the end, none towards the name.
  const int base = px(spacing.base);
  Gtk::Image* bars = ulo::makeIcon(ulo::UloIcon::menu, iconSize);
  bars->set_margin_top(base);
  bars->set_margin_bottom(base);
  bars->set_margin_end(base);
  // An image has no window of its own to receive the press that starts a drag; the event box
  // supplies one.
  handle->add(*bars);
  handle->drag_source_set(dragTargets(), Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  handle->signal_drag_data_get().connect(
      [index](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint, guint) {
        // The index travels as decimal text, which the receiving card parses back with stoul.
        data.set("murmel/home-tab", std::to_string(index));
      });
  card->pack_start(*handle, Gtk::PACK_SHRINK);
  // With DEST_DEFAULT_ALL, GTK handles the highlight and the motion and requests the data on a
  // drop, so a handler for the received data is enough.
  card->drag_dest_set(dragTargets(), Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
  card->signal_drag_data_received().connect(
      [&tabs, index](const Glib::RefPtr<Gdk::DragContext>& context, int, int, const Gtk::SelectionData& data, guint,
                     guint time) {
        // Card 0 dropped on card 2 calls reorder(0, 3), and card 3 dropped on card 1 calls
        // reorder(3, 1). A card dropped on itself changes nothing.
        const std::size_t from = std::stoul(data.get_data_as_string());
        // The reorderable list's convention: moving down names the index after the target.
        if (from != index) tabs.reorder(from, from < index ? index + 1 : index);
        context->drag_finish(true, false, time);
      });
  return card;
}

// Returns the open dialog, or nullptr when the index is past the entries last shown.
std::shared_ptr<ulo::UloOpenDialog> HomeTabCustomization::openIconDialog(std::size_t index) {
  if (index >= shown_.entries.size()) return nullptr;
  const HomeTabEntry entry = shown_.entries[index];
  auto* flow = Gtk::make_managed<Gtk::FlowBox>();
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_row_spacing(4);
  flow->set_column_spacing(4);
  flow->set_min_children_per_line(6);
  flow->set_max_children_per_line(8);
  std::vector<std::string> icons;
  // A named tab is offered its own first character ahead of the fixed keys; an unnamed one gets
  // the keys alone.
  if (!entry.name.empty()) icons.push_back(firstCharacter(entry.name));
  for (std::string_view key : kHomeTabIconKeys) icons.emplace_back(key);
  ulo::UloDialogOptions options;
  options.title = entry.name.empty() ? "icon" : entry.name + " icon";
  options.content = flow;
  auto* dialog = Gtk::make_managed<ulo::UloDialog>(theme_, options);
  dialog->set_name("home-tab-icon-dialog");
  // The buttons close the dialog they sit in, which exists only once it is open.
  auto open = std::make_shared<std::weak_ptr<ulo::UloOpenDialog>>();
  auto& tabs = container_.read(homeTabConfigurationProvider.notifier());
  for (const std::string& icon : icons) {
    // The handlers share one weak pointer, filled after the dialog is shown. Being weak, it does
    // not let the buttons keep alive the dialog that contains them, and lock() gives null once
    // that is gone.
    auto* button = iconButton(homeTabEntryIcon(icon, ambientIconSize(theme_)), icon, [&tabs, index, icon, open] {
      tabs.changeIcon(index, icon);
      if (auto shown = open->lock()) shown->close();
    });
    flow->add(*button);
  }
  flow->show_all();
  auto shown = ulo::showUloDialog(*this, *dialog);
  *open = shown;
  return shown;
}

// Returns a managed page for the caller to place in a container. The back button keeps a pointer
// to the provider container, which must therefore outlive the page.
Gtk::Widget* makeCustomHomeTabPage(state::ProviderContainer& container) {
  const ulo::ThemeData& theme = container.read(brindleThemeProvider).themeData();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Scrolls vertically only, so the cards have to fit the width of the page.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*Gtk::make_managed<HomeTabCustomization>(container));
  auto* c = &container;
  auto* appBar = Gtk::make_managed<ulo::BrindleSliverAppBar>(
      theme, S::current().customHomeTab(), std::vector<Gtk::Widget*>{}, ulo::AppBarLeading::back,
      [c] { (void)c->read(routerProvider())->pop(); }, S::current().back());
  auto* page = Gtk::make_managed<ulo::BrindleScaffold>(*Gtk::make_managed<ulo::FloatingAppBar>(*scroller, *appBar));
  page->set_name("CustomHomeTabPage");
  page->show_all();
  return page;
}

}  // namespace murmel::home
