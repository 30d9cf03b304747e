/*
 * Builds the rows of controls for the home, mentions, user and list timelines. A row starts with a
 * RefreshButton, and a filter button joins it only when the caller passes a filter callback. The
 * refresh and members buttons subscribe to the TimelineSource and switch themselves on and off
 * with its state. The search field appears only on the signed-in user's own timeline and searches
 * the locally stored tweets through an OfflineTimelineNotifier. The rows are managed widgets, so
 * the container they are packed into takes them over.
 */
#include "murmel/timeline_view/top_actions.h"

#include "murmel/app_router/routes.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/layout_preferences.h"
#include "murmel/services/toast_utils.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/offline_timelines.h"
#include "murmel/tweet/tweet_delegates.h"
#include "ulo/icons/icons.h"
#include "murmel/l10n/s.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/theme/geometry.h"

namespace murmel::timeline_view {
namespace {

using ulo::px;

// The row comes back shown but empty; the callers finish with show_all() for the children they
// add.
Gtk::Box* row(const ulo::ThemeData& theme) {
  const double base = ulo::UloSpacingThemeExtension::spacing(theme).base;
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  // Buttons keep their own height beside the taller search field.
  box->signal_add().connect([](Gtk::Widget* child) { child->set_valign(Gtk::ALIGN_CENTER); });
  box->get_style_context()->add_class("timeline-top-actions");
  box->set_margin_start(px(base));
  box->set_margin_end(px(base));
  box->set_margin_top(px(base));
  box->show();
  return box;
}

// The enclosing timeline's published scroll direction goes back to idle, so hidden bars come back.
void resetScrollDirection(Gtk::Widget& from) {
  // The walk starts at the parent and stops at the nearest TimelineView. Outside of one it does
  // nothing.
  for (Gtk::Widget* w = from.get_parent(); w != nullptr; w = w->get_parent()) {
    if (auto* view = dynamic_cast<TimelineView*>(w)) {
      view->direction().set(ulo::ScrollDirection::idle);
      return;
    }
  }
}

// The list / grid switch: its icon follows "mediaTiled" (four squares while tiles are on).
class SwitchShowModel : public Gtk::Button {
 public:
  SwitchShowModel(state::ProviderContainer& container, std::function<void()> onSwitch) : container_(container) {
    get_style_context()->add_class("card-button");
    ulo::nameControl(*this, S::current().switchTweetsMedia());
    // A caller's own switch replaces the default, which flips `mediaTiled` in the layout
    // preferences. on_clicked() can therefore call `onSwitch_` without a check.
    onSwitch_ = onSwitch ? std::move(onSwitch) : [this] {
      auto& layout = container_.read(layoutPreferencesProvider.notifier());
      layout.setMediaTiled(!container_.read(layoutPreferencesProvider).mediaTiled);
    };
    // show() is called from nowhere else, so the first icon depends on this subscription as well
    // as the later ones.
    subscription_ = container_.listen(layoutPreferencesProvider, [this](const LayoutPreferences& p) { show(p); }, true);
  }

 protected:
  void on_clicked() override { onSwitch_(); }

 private:
  void show(const LayoutPreferences& p) {
    // A Gtk::Button holds a single child, so the old icon has to go before the new one is added.
    if (Gtk::Widget* old = get_child()) ulo::destroyChild(*this, *old);
    auto* icon = ulo::makeIcon(p.mediaTiled ? ulo::UloIcon::grid : ulo::UloIcon::list, 16);
    add(*icon);
    icon->show();
  }
  state::ProviderContainer& container_;
  std::function<void()> onSwitch_;
  state::Subscription subscription_;
};

// Opens "list_members"; enabled in every state but while the list is loading.
class ListMembersButton : public Gtk::Button {
 public:
  ListMembersButton(state::ProviderContainer& container, TimelineSource source, std::string listId, std::string name)
      : container_(container), listId_(std::move(listId)), name_(std::move(name)) {
    get_style_context()->add_class("card-button");
    ulo::nameControl(*this, S::current().listMembers());
    add(*ulo::makeIcon(ulo::UloIcon::people, 16));
    set_sensitive(!source.state().isLoading());
    // `source` is a parameter that ends with the constructor; `subscription_` carries the updates
    // from then on.
    subscription_ = source.listen([this](const timeline::TimelineState& s) { set_sensitive(!s.isLoading()); });
  }

 protected:
  // The result of pushNamed() is dropped on purpose, as nothing here waits for the opened page.
  void on_clicked() override {
    (void)container_.read(routerProvider())->pushNamed("list_members", {{"listId", listId_}}, {{"name", name_}});
  }

 private:
  state::ProviderContainer& container_;
  std::string listId_, name_;
  state::Subscription subscription_;
};

// Opens the timeline's filter page.
Gtk::Button* filterButton(std::function<void()> onChangeFilter) {
  auto* button = Gtk::manage(new Gtk::Button());
  button->get_style_context()->add_class("card-button");
  ulo::nameControl(*button, S::current().timelineFilter());
  button->set_name("timeline-filter-button");
  button->add(*ulo::makeIcon(ulo::UloIcon::filter, 16));
  // Called without a check, because the row functions build this button only for a non-empty
  // callback.
  button->signal_clicked().connect([onChangeFilter = std::move(onChangeFilter)] { onChangeFilter(); });
  return button;
}

}  // namespace

RefreshButton::RefreshButton(const ulo::ThemeData&, TimelineSource source, bool disorderedTimeline)
    : source_(std::move(source)), disordered_(disorderedTimeline) {
  get_style_context()->add_class("card-button");
  ulo::nameControl(*this, S::current().refresh());
  auto* icon = ulo::makeIcon(ulo::UloIcon::refresh, 16);
  add(*icon);
  icon->show();
  subscription_ = source_.listen([this](const timeline::TimelineState& s) { follow(s); });
  // Applies the present state once, so the button is right before the first change arrives.
  follow(source_.state());
}

void RefreshButton::follow(const timeline::TimelineState& state) {
  // Depends on the tweets and not on the kind of state: a timeline without tweets, as during its
  // first load, keeps the button off, while a reload that still holds tweets leaves it on.
  set_sensitive(!state.tweets().empty());
}

void RefreshButton::on_clicked() {
  // Done before the load starts, so the bars need not wait for the new data.
  resetScrollDirection(*this);
  tasks_.fireAndForget(source_.notifier().load(true, disordered_));
}

// The switch has no default, so compilers can warn when an enumerator is added. The return after
// it covers values outside the enumeration.
const char* emptyCollectionToast(LocalCollection collection) {
  switch (collection) {
    case LocalCollection::myTweets:
      return "please download all my tweets first";
    case LocalCollection::myLikes:
      return "please download all my loves tweets first";
    case LocalCollection::bookMarks:
      return "please download all bookmark tweets first";
  }
  return "";
}

Gtk::Widget* homeTimelineTopActions(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                    TimelineSource source, bool disorderedTimeline,
                                    std::function<void()> onSwitchShowModel, std::function<void()> onChangeFilter) {
  Gtk::Box* box = row(theme);
  // The source can be moved, since nothing else in this row needs it.
  box->pack_start(*Gtk::manage(new RefreshButton(theme, std::move(source), disorderedTimeline)), Gtk::PACK_SHRINK);
  if (onChangeFilter) box->set_center_widget(*filterButton(std::move(onChangeFilter)));
  box->pack_end(*Gtk::manage(new SwitchShowModel(container, std::move(onSwitchShowModel))), Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

Gtk::Widget* mentionsTimelineTopActions(const ulo::ThemeData& theme, TimelineSource source) {
  Gtk::Box* box = row(theme);
  box->pack_start(*Gtk::manage(new RefreshButton(theme, std::move(source), false)), Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// `collection` must name the local store that belongs to this timeline: it selects both the count
// that is checked and the toast for an empty store.
Gtk::Widget* userTimelineTopActions(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                    TimelineSource source, const data::UserData& user, LocalCollection collection,
                                    std::function<void()> onChangeFilter) {
  Gtk::Box* box = row(theme);
  // Copied and not moved, because the search field below captures the source too.
  box->pack_start(*Gtk::manage(new RefreshButton(theme, source, false)), Gtk::PACK_SHRINK);
  box->pack_start(*ulo::horizontalSpacer(theme), Gtk::PACK_SHRINK);
  if (onChangeFilter) {
    box->pack_start(*filterButton(std::move(onChangeFilter)), Gtk::PACK_SHRINK);
    box->pack_start(*ulo::horizontalSpacer(theme), Gtk::PACK_SHRINK);
  }
  // Another user's timeline gets no search field, since the local collections are read without a
  // user id.
  if (user.id == container.read(signedInAccountProvider)) {
    // Cast anew on each call, so the callbacks use the notifier the source gives at that moment.
    // The result is null when it is of another kind.
    auto offline = [source]() -> timeline::OfflineTimelineNotifier* {
      return dynamic_cast<timeline::OfflineTimelineNotifier*>(&source.notifier());
    };
    // A row built again while a search is on starts with that search's text.
    const std::string initial = offline() != nullptr ? offline()->searchText() : std::string();
    // A std::function must be able to copy its callable, so the scope is shared through a pointer.
    // It lives as long as the search callback does.
    auto scope = std::make_shared<async::TaskScope>();
    auto* field = Gtk::manage(new ulo::ClearableTextField(
        theme, initial, "", S::current().clear(), [](const std::string&) {},
        [&container, offline, collection, scope](const std::string& text) {
          const db::LocalDatabase& database = container.read(timeline::localDatabaseProvider);
          std::size_t count = 0;
          switch (collection) {
            case LocalCollection::myTweets:
              count = database.myTweets().count();
              break;
            case LocalCollection::myLikes:
              count = database.myLikes().count();
              break;
            case LocalCollection::bookMarks:
              count = database.bookMarks().count();
              break;
          }
          // An empty collection ends here with a toast, before the notifier is touched, so its
          // earlier search text stays as it was.
          if (count == 0) {
            ToastUtils::showInfoToast(emptyCollectionToast(collection));
            return;
          }
          auto* notifier = offline();
          if (notifier == nullptr) return;
          // The text is stored even when it is empty, but a search starts only for a non-empty
          // one.
          notifier->setSearchText(text);
          if (!text.empty()) scope->fireAndForget(notifier->searchLocalTweets(text));
        },
        [offline] {
          if (auto* notifier = offline()) notifier->clear();
        }));
    // No hint in the field; a screen reader still hears what it is for.
    ulo::nameForScreenReader(field->entry(), S::current().search());
    box->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
  }
  box->show_all();
  return box;
}

Gtk::Widget* listTimelineTopActions(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                    TimelineSource source, const std::string& listId, const std::string& listName,
                                    std::function<void()> onChangeFilter) {
  Gtk::Box* box = row(theme);
  box->pack_start(*Gtk::manage(new RefreshButton(theme, source, false)), Gtk::PACK_SHRINK);
  // The last use of the source, so it may be moved; the refresh button has its own copy.
  auto* members = Gtk::manage(new ListMembersButton(container, std::move(source), listId, listName));
  // pack_end() fills from the far edge inwards. From left to right the end of the row therefore
  // reads members, small spacer, filter, spacer, and without a filter just members and spacer.
  box->pack_end(*ulo::horizontalSpacer(theme), Gtk::PACK_SHRINK);
  if (onChangeFilter) {
    box->pack_end(*filterButton(std::move(onChangeFilter)), Gtk::PACK_SHRINK);
    box->pack_end(*ulo::smallHorizontalSpacer(theme), Gtk::PACK_SHRINK);
  }
  box->pack_end(*members, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

}  // namespace murmel::timeline_view
