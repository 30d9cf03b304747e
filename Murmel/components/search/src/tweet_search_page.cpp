#include <glibmm/main.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/search/search_pages.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_delegates.h"
#include "tarvix/api/operation_table.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/theme/geometry.h"

namespace murmel::search {
namespace {

using ulo::px;

const char* kindOf(const TweetSearchState& state) {
  if (state.as<TweetSearchInitial>()) return "initial";
  if (state.as<TweetSearchLoading>()) return "loading";
  if (state.as<TweetSearchNoData>()) return "noData";
  if (state.as<TweetSearchError>()) return "error";
  return "data";
}

}  // namespace

TweetSearchPage::TweetSearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                 std::optional<std::string> query)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme) {
  get_style_context()->add_class("tweet-search-page");
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme_);
  tweet::TweetListOptions o;
  list_ = Gtk::manage(new tweet::TweetList(container_, {}, std::move(o)));
  list_->addTrailingSliver(stateSliver_);
  stateSliver_.show();
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(), px(s.base), 16);
  loadMore_ = std::make_unique<ulo::LoadMoreListener>(
      *list_, [this] { return container_.read(tweetSearchProvider.notifier()).loadMore(); }, false);

  // The page has no title; its bar is only the way back to where it was opened from.
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(
      theme_, "", {}, ulo::AppBarLeading::back, [this] { (void)container_.read(routerProvider())->pop(); },
      S::current().back()));
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*scrollToTop_, appBar));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  subscription_ = container_.listen(
      tweetSearchProvider, [this](const TweetSearchState& next) { onState(next); }, true);
  // A page opened with a query (even an empty one) searches once it is on screen; without one it waits
  // for the filter page.
  if (query) {
    std::weak_ptr<int> alive = alive_;
    Glib::signal_idle().connect_once([this, alive, text = *query] {
      if (alive.expired()) return;
      auto& notifier = container_.read(tweetSearchProvider.notifier());
      tasks_.fireAndForget(notifier.search(std::string(), text));
    });
  }
}

TweetSearchPage::~TweetSearchPage() = default;

void TweetSearchPage::onState(const TweetSearchState& state) {
  // Every case but data lists no tweets: while the next page comes, the placeholder stands in for the
  // tweets found so far, which come back with the new ones.
  list_->updateTweets(state.tweets());
  loadMore_->setListen(state.canLoadMore());
  const std::string kind = kindOf(state);
  if (kind == shownKind_ && kind != "error") return;
  shownKind_ = kind;

  ulo::destroyChildren(stateSliver_);
  Gtk::Widget* shown = nullptr;
  bool fill = true;
  if (kind == "initial") {
    auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    box->set_valign(Gtk::ALIGN_CENTER);
    auto* button = ulo::UloButton::text(theme_, ulo::makeIcon(ulo::UloIcon::filter, 18), "advanced query",
                                        [this] { openSearchFilter(); });
    button->set_halign(Gtk::ALIGN_CENTER);
    button->set_name("advanced-query");
    box->pack_start(*button, Gtk::PACK_SHRINK);
    shown = box;
  } else if (kind == "loading") {
    auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    box->pack_start(*ulo::verticalSpacer(theme_), Gtk::PACK_SHRINK);
    box->pack_start(*ulo::tweetListLoadingSliver(theme_), Gtk::PACK_SHRINK);
    shown = box;
    fill = false;
  } else if (kind == "noData") {
    shown = Gtk::manage(
        new ulo::InfoMessage(theme_, "no tweets found", "only tweets of the last 7 days can be retrieved"));
  } else if (const auto* failed = state.as<TweetSearchError>()) {
    if (failed->filter) {
      // Tried again with the filter that failed; a typed query is searched again from the field.
      shown = Gtk::manage(new ulo::LoadingError(theme_, "error searching tweets", [this, filter = failed->filter] {
        direction_->set(ulo::ScrollDirection::idle);
        // On the next turn: the new state replaces the button whose click this is.
        Glib::signal_idle().connect_once([this, alive = std::weak_ptr<int>(alive_), filter] {
          if (alive.expired()) return;
          auto& notifier = container_.read(tweetSearchProvider.notifier());
          tasks_.fireAndForget(notifier.search(std::string(), std::nullopt, filter));
        });
      }));
    } else {
      shown = Gtk::manage(new ulo::LoadingError(theme_, "error searching tweets"));
    }
  }
  if (shown != nullptr) {
    stateSliver_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    shown->show_all();
  }
  list_->setTrailingFill(stateSliver_, fill && shown != nullptr);
}

void TweetSearchPage::openSearchFilter() {
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  ExtraMap extra;
  if (auto filter = container_.read(tweetSearchProvider).filter()) extra["initialFilter"] = *filter;
  // The saved filter's query replaces the page's; the search outlives the filter page that saved it.
  extra["onSaved"] = OnFilterSaved([c = &container_](const TweetSearchFilterData& filter) {
    auto& notifier = c->read(tweetSearchProvider.notifier());
    notifier.tasks().fireAndForget(notifier.search(std::string(), std::nullopt, filter));
  });
  (void)container_.read(routerProvider())->pushNamed("tweet_search_filter", {}, {}, std::any(std::move(extra)));
}

}  // namespace murmel::search
