/*
 * Shows the timeline filters as cards for the selection held by the given provider, and turns taps
 * into changes of that selection or of the filter store. Actions do not touch the widgets: they
 * change a notifier, its listener schedules an idle callback, and the whole content is made again
 * from the current state. Because the rows are replaced so often, their handlers carry copies of
 * the filter or its uuid. Handlers that may outlive the page carry the container and the provider
 * instead of the page.
 */
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/image.h>

#include <utility>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/l10n/s.h"
#include "page_parts.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::filters {

namespace {

using ulo::px;

using timeline::TimelineFilter;

// "used for " in the body style, each place in the secondary colour.
std::string appliedMarkup(const ulo::ThemeData& theme, const std::vector<timeline::ActiveTimelineFilter>& applied) {
  // Two places named "home" and "news" give "used for home, news", with only the names coloured.
  // secondarySpan() escapes the names, so they can be joined as they are.
  std::string markup = "used for ";
  for (std::size_t i = 0; i < applied.size(); ++i) {
    if (i > 0) markup += ", ";
    markup += secondarySpan(theme, timeline::appliedFilterName(applied[i]));
  }
  return markup;
}

}  // namespace

// The card draws one entry and reports taps and menu requests through its two callbacks; what a
// tap means is decided by whoever made it. The entry is shown as it was at construction, so a
// changed filter or selection needs a new card.
TimelineFilterCard::TimelineFilterCard(const ulo::ThemeData& theme, const timeline::SortedTimelineFilter& entry,
                                       std::function<void()> onTap, std::function<void()> onMenu)
    : entry_(entry), onTap_(std::move(onTap)), onMenu_(std::move(onMenu)) {
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme);
  get_style_context()->add_class("filter-card");
  if (entry_.isSelected) get_style_context()->add_class("selected");
  set_name("filter-card-" + entry_.timelineFilter.name);
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(s.small)));
  row->set_margin_start(px(s.base));
  row->set_margin_top(px(s.small));
  row->set_margin_bottom(px(s.small));
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, px(s.small / 2)));
  column->set_valign(Gtk::ALIGN_CENTER);
  auto* name = ulo::styledLabel(entry_.timelineFilter.name, "title-small", false);
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  column->pack_start(*name, Gtk::PACK_SHRINK);
  applied_ = ulo::styledLabel("", "body-small", false);
  applied_->set_xalign(0);
  applied_->set_ellipsize(Pango::ELLIPSIZE_END);
  // A filter used nowhere gets no second line, so its name stands alone and centred in the row.
  if (!entry_.appliedFilters.empty()) {
    applied_->set_markup(appliedMarkup(theme, entry_.appliedFilters));
    column->pack_start(*applied_, Gtk::PACK_SHRINK);
  }
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  auto* more = ulo::UloButton::transparent(theme, ulo::makeIcon(ulo::UloIcon::moreVertical, 18), "",
                                           [this] { onMenu_(); });
  ulo::nameControl(*more, S::current().moreActions());
  more->set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(*more, Gtk::PACK_SHRINK);
  // Kept so that the release handler can recognise events that belong to this button.
  more_ = more;
  add(*row);
  // GTK delivers button events only to widgets whose mask asks for them, and the release handler
  // depends on them.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  // A long press opens the actions, as on touch screens; the release that ends it is no tap.
  held_ = &ulo::LongPress::attach(*this, [this](double, double) { onMenu_(); });
  show_all();
}

// Returning true ends the event here; returning false lets it travel on to the parent widgets.
bool TimelineFilterCard::on_button_release_event(GdkEventButton* event) {
  // The actions button acts on its own: its release, which comes on to the card, is no tap.
  GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
  // The event may belong to the button or to something inside it, so both are checked. Without
  // this, one click on the button would open the menu and also count as a tap on the card.
  if (target != nullptr && (target == more_->gobj() || gtk_widget_is_ancestor(target, more_->gobj()))) return false;
  if (event->button == 1) {
    // The hold has already opened the menu, so its release is swallowed; otherwise the card would
    // be tapped as well, which selects the filter or opens the editor.
    if (held_->endedHeld()) return true;
    onTap_();
    return true;
  }
  if (event->button == 3) {  // a right click: the actions, as a long press on touch screens
    onMenu_();
    return true;
  }
  return false;
}

TimelineFilterSelection::TimelineFilterSelection(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                 SelectionProvider provider)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme), provider_(std::move(provider)) {
  get_style_context()->add_class("timeline-filter-selection");
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme_);
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "timeline filter", {},
                                                          ulo::AppBarLeading::close, [this] { close(); },
                                                          S::current().close()));
  content_.set_spacing(px(s.base));
  content_.set_margin_start(px(s.base));
  content_.set_margin_end(px(s.base));
  content_.set_margin_top(px(s.base));
  content_.set_margin_bottom(px(s.base));
  pack_start(*ulo::scrollingPage(content_, *appBar), Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // The first build is direct, as no click handler of a row can be running yet.
  rebuild();
  // Later states are shown after the action that made them (a switch or a card must not go inside its own
  // click handler).
  selection_ = container_.listen(provider_, [this](const timeline::TimelineFilterSelectionState&) {
    // Several changes before the loop is idle lead to one rebuild, which reads the newest state
    // when it runs.
    if (pendingView_.connected()) return;
    pendingView_ = Glib::signal_idle().connect([this] {
      rebuild();
      return false;
    });
  });
  // The editor and the other pages change the store: the order follows (after the change is done).
  store_ = container_.listen(timeline::timelineFilterProvider, [this](const timeline::TimelineFilterState&) {
    // The sort is postponed in the same way, so a series of store changes is sorted once.
    if (pendingRebuild_.connected()) return;
    pendingRebuild_ = Glib::signal_idle().connect([this] {
      notifier().sortTimelineFilters();
      // The order may stay as it was while the broken filters changed.
      if (!pendingView_.connected()) rebuild();
      return false;
    });
  });
}

TimelineFilterSelection::~TimelineFilterSelection() {
  // Both idle callbacks capture this page and must not run once it is gone.
  pendingRebuild_.disconnect();
  pendingView_.disconnect();
}

// For handlers that run while the page exists. Code that may run after it is closed reads the same
// notifier through copies of the container and the provider.
timeline::TimelineFilterSelectionNotifier& TimelineFilterSelection::notifier() const {
  return container_.read(provider_.notifier());
}

void TimelineFilterSelection::close() { (void)container_.read(routerProvider())->pop(); }

// Opens the editor without a filter, so it starts a new one, and selects that filter once it is
// saved. The editor calls back after adding the filter to the store, so the uuid is already known
// there when it is selected.
void TimelineFilterSelection::addNewFilter() {
  OnTimelineFilterSaved onSaved = [c = &container_, provider = provider_](const TimelineFilter& saved) {
    // The page may be gone by now; its selection lives while something watches it.
    c->read(provider.notifier()).selectTimelineFilter(saved.uuid);
  };
  (void)container_.read(routerProvider())->pushNamed("timeline_filter_creation", {}, {}, ExtraMap{{"onSaved", onSaved}});
}

// No callback is passed here, unlike for a new filter: saving an edit leaves the selection as it
// was.
void TimelineFilterSelection::editFilter(const TimelineFilter& filter) {
  (void)container_.read(routerProvider())
      ->pushNamed("timeline_filter_creation", {}, {}, ExtraMap{{"initialTimelineFilter", filter}});
}

void TimelineFilterSelection::openFilterSheet(const TimelineFilter& filter) {
  auto* c = &container_;
  auto provider = provider_;
  // Copied because the sheet's actions run later, when the card that supplied the filter may have
  // been rebuilt.
  const std::string uuid = filter.uuid;
  (void)showSheet(*this, theme_, filter.name,
                  {{"user-trash-symbolic", "delete", true,
                    [c, provider, uuid] {
                      c->read(timeline::timelineFilterProvider.notifier()).removeTimelineFilter(uuid);
                      // The store and the selection are separate notifiers, so the selection's
                      // list is sorted again right after the removal instead of waiting for the
                      // page's idle callback.
                      c->read(provider.notifier()).sortTimelineFilters();
                    }},
                   {"document-edit-symbolic", "edit", false, [this, filter] { editFilter(filter); }},
                   {"edit-copy-symbolic", "duplicate", false, [c, provider, uuid] {
                      c->read(timeline::timelineFilterProvider.notifier()).duplicateTimelineFilter(uuid);
                      // As after a deletion, the sort brings the selection's list in line with the
                      // store, which now has one filter more.
                      c->read(provider.notifier()).sortTimelineFilters();
                    }}});
}

// Throws away all rows and makes them again, so it must not be called directly from a handler of a
// widget inside content_. The filters come from the selection's state, but the unreadable ones
// come from the store, as the selection does not supply them here.
void TimelineFilterSelection::rebuild() {
  ulo::destroyChildren(content_);
  const auto& state = container_.read(provider_);
  const auto& broken = container_.read(timeline::timelineFilterProvider).unreadableTimelineFilters;
  const double base = ulo::UloSpacingThemeExtension::spacing(theme_).base;
  auto outlinedCard = [this](const std::string& title, Gtk::Widget* leading, std::function<void()> onTap) {
    ulo::UloListTileOptions o;
    o.titleText = title;
    o.leading = leading;
    o.onTap = std::move(onTap);
    auto* card = Gtk::manage(new ulo::UloListCard(theme_, std::move(o)));
    card->get_style_context()->add_class("filter-outline");
    return card;
  };

  // The empty page needs both lists to be empty. With no usable filter but one broken one, the
  // normal layout is used, so that the broken one is shown and can be deleted.
  if (state.isNoFilters() && broken.empty()) {
    auto* add = ulo::UloButton::transparent(theme_, ulo::makeIcon(ulo::UloIcon::add, 18), "add new filter",
                                            [this] { addNewFilter(); });
    add->set_name("add-new-filter");
    add->set_halign(Gtk::ALIGN_CENTER);
    add->set_valign(Gtk::ALIGN_CENTER);
    add->set_vexpand(true);  // centred in the height left under the app bar
    content_.pack_start(*add, Gtk::PACK_EXPAND_WIDGET);
    content_.show_all();
    // Ends here, or the card at the bottom would add a second "add new filter" entry.
    return;
  }

  // If the state has no data, the selection part is skipped, while the broken filters and the add
  // card below are still shown.
  if (const auto* data = state.data()) {
    if (data->activeFilter) {
      auto* remove = outlinedCard("remove filter", nullptr, [this] {
        // Copied to locals before close(), because closing can destroy the page and this handler
        // with it; the selection is then removed through the locals alone.
        auto* c = &container_;
        auto provider = provider_;
        close();
        c->read(provider.notifier()).removeTimelineFilterSelection();
      });
      remove->set_name("remove-filter");
      content_.pack_start(*remove, Gtk::PACK_SHRINK);
    }
    // The switch needs both the flag and a name, since the name is part of its title.
    if (data->showUnique && data->uniqueName) {
      auto* toggle = Gtk::manage(new ulo::UloSwitchTile(theme_, data->isUnique, "only for " + *data->uniqueName, "",
                                                        [this](bool value) { notifier().toggleUnique(value); }, true));
      toggle->get_style_context()->add_class("filter-outline");
      toggle->set_name("only-for");
      // The plain title given above is replaced by markup, so that the name alone takes the
      // secondary colour.
      if (auto* label = toggle->titleLabel()) {
        label->set_markup("only for " + secondarySpan(theme_, *data->uniqueName));
        label->set_ellipsize(Pango::ELLIPSIZE_END);
      }
      content_.pack_start(*toggle, Gtk::PACK_SHRINK);
    }
    auto* cards = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, px(base)));
    for (const auto& entry : data->sortedFilters) {
      // The handlers run long after this loop, when the state that the entry refers to may have
      // been replaced, so they hold their own copies.
      const TimelineFilter filter = entry.timelineFilter;
      const bool selected = entry.isSelected;
      auto* card = Gtk::manage(new TimelineFilterCard(
          theme_, entry,
          [this, filter, selected] {
            // Tapping the filter already in use opens it for editing and keeps this page open;
            // tapping another one selects it and closes the page.
            if (selected) {
              editFilter(filter);
              return;
            }
            // Selecting comes before closing, since notifier() reads members of the page.
            notifier().selectTimelineFilter(filter.uuid);
            close();
          },
          [this, filter] { openFilterSheet(filter); }));
      cards->pack_start(*card, Gtk::PACK_SHRINK);
    }
    content_.pack_start(*cards, Gtk::PACK_SHRINK);
  }

  // Filters that cannot be read apply nowhere; the user can only delete them.
  for (const std::string& stored : broken) {
    ulo::UloListTileOptions o;
    o.titleText = "broken filter";
    o.subtitleText = "this filter cannot be read and applies to no timeline";
    auto* icon = ulo::makeIcon(ulo::UloIcon::warning, 20);
    icon->get_style_context()->add_class("filter-error");
    o.leading = icon;
    auto* c = &container_;
    // The stored text itself identifies the broken filter. It is captured as a copy, because the
    // loop variable refers into the very list that the removal changes.
    o.trailing = ulo::UloButton::transparent(theme_, ulo::makeIcon(ulo::UloIcon::delete_, 18), "", [c, stored] {
      c->read(timeline::timelineFilterProvider.notifier()).removeUnreadableTimelineFilter(stored);
    });
    ulo::nameControl(*o.trailing, S::current().delete_());
    o.trailing->set_name("delete-broken-filter");
    auto* card = Gtk::manage(new ulo::UloListCard(theme_, std::move(o)));
    card->get_style_context()->add_class("filter-card");
    card->get_style_context()->add_class("broken");
    card->set_name("broken-filter");
    content_.pack_start(*card, Gtk::PACK_SHRINK);
  }

  // With other rows present, adding is offered as the last card of the list instead of the centred
  // button.
  auto* add = outlinedCard("add new filter", ulo::makeIcon(ulo::UloIcon::add, 20), [this] { addNewFilter(); });
  add->set_name("add-new-filter");
  content_.pack_start(*add, Gtk::PACK_SHRINK);
  content_.show_all();
}

}  // namespace murmel::filters
