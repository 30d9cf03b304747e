#pragma once
// The search screens: the search page (the field and the current trends), the results page with its
// tabs (top, latest, photos, videos, people), the user search page, the tweet search page and the
// advanced filter page. Each is registered with the router under its screen name (registerSearchScreens).
//
//   auto* page = Gtk::make_managed<AllSearchPage>(container, theme, "#gtk");
//   page->select(SearchTab::people);

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/search/search_timelines.h"
#include "murmel/search/trends.h"
#include "murmel/search/tweet_search.h"
#include "murmel/search/tweet_search_filter.h"
#include "murmel/state/container.h"
#include "murmel/tweet/tweet_list.h"
#include "murmel/user_rows/paginated_users_page.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/load_more.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/tabs.h"

namespace murmel::search {

// Opens the results page for `query` (route "all_search"), as the field, a trend and a hashtag do.
void openSearchResults(state::ProviderContainer& container, const std::string& query);

// The trends of the current place as cards: placeholders while loading, "no trends", or
// "error requesting trends". A card opens its results.
class TrendsList : public Gtk::Box {
 public:
  TrendsList(state::ProviderContainer& container, const ulo::ThemeData& theme);
  [[nodiscard]] const std::vector<std::string>& shownNames() const { return shown_; }

 private:
  void onState(const state::AsyncValue<Trends>& trends);
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::vector<std::string> shown_;
  std::string shownKind_;
  state::Subscription subscription_;
};

// The start of every search: the field (Enter opens the results for the text as typed) and the trends.
class SearchPage : public Gtk::Box {
 public:
  // `canGoBack`: a back button leads the app bar (the page was pushed, not a branch of the shell).
  SearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, bool canGoBack);
  [[nodiscard]] ulo::ClearableTextField& field() { return *field_; }
  [[nodiscard]] TrendsList& trends() { return *trends_; }
  // The bars (the app bar, the field's bar) float over the trends, under the scroll-to-top button.
  [[nodiscard]] ulo::ScrollingColumn& frame() { return *frame_; }

 private:
  ulo::ScrollingColumn* frame_ = nullptr;
  ulo::ClearableTextField* field_ = nullptr;
  TrendsList* trends_ = nullptr;
};

enum class SearchTab { latest, photos, videos, people };

// The results for one query in four tabs (latest, photos, videos, people), the latest first; a tab's content is
// built while it is in view and made anew each time it comes back (a tweet tab shows what its timeline still
// holds, the people tab searches again). The people results stay while the page is open, whichever tab is shown.
class AllSearchPage : public Gtk::Box {
 public:
  AllSearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string query);
  ~AllSearchPage() override;

  void select(SearchTab tab, bool animate = false);
  [[nodiscard]] SearchTab selected() const;
  // The tab's content while it is built (in view); null otherwise.
  [[nodiscard]] Gtk::Widget* tabContent(SearchTab tab) const;
  [[nodiscard]] const std::string& query() const { return query_; }
  [[nodiscard]] Gtk::Label& title() { return *title_; }

 protected:
  // Ctrl+Page Down and Ctrl+Page Up go to the next and the previous tab.
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void ensureBuilt(std::size_t index);
  void onPosition();
  Gtk::Widget* build(SearchTab tab);

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::string query_;
  std::unique_ptr<ulo::TabController> controller_;
  std::vector<Gtk::Box*> holders_;
  std::vector<Gtk::Widget*> built_;
  Gtk::Label* title_ = nullptr;
  state::Subscription people_;  // keeps the user search while the page is open
  sigc::connection indexChanged_;
  sigc::connection position_;
};

// The accounts found for a query; searches anew from the first page each time it is made.
class UserSearchPage : public user_rows::PaginatedUsersPage {
 public:
  UserSearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string query);

 private:
  async::TaskScope searching_;
};

// A tweet search for a query given as text, or built on the filter page ("advanced query").
class TweetSearchPage : public Gtk::Box {
 public:
  // No query: the page offers the filter page and searches nothing yet.
  TweetSearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::optional<std::string> query);
  ~TweetSearchPage() override;

  // Opens the filter page with the current filter; saving it searches with its query.
  void openSearchFilter();
  [[nodiscard]] tweet::TweetList& list() { return *list_; }

 private:
  void onState(const TweetSearchState& state);
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  tweet::TweetList* list_ = nullptr;
  Gtk::Box stateSliver_{Gtk::ORIENTATION_VERTICAL};
  std::string shownKind_;
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::LoadMoreListener> loadMore_;
  state::Subscription subscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  async::TaskScope tasks_;
};

using OnFilterSaved = std::function<void(const TweetSearchFilterData&)>;

// The advanced query editor (a full-window dialog): general, includes and excludes groups; the search
// button is enabled while the filter is valid, and hands the filter to `onSaved` before closing.
class TweetSearchFilterPage : public Gtk::Box {
 public:
  TweetSearchFilterPage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                        std::optional<TweetSearchFilterData> initialFilter, OnFilterSaved onSaved);
  ~TweetSearchFilterPage() override;

  void save();
  [[nodiscard]] Gtk::Button& searchButton() { return *searchButton_; }
  [[nodiscard]] bool hintShown() const;
  [[nodiscard]] TweetSearchFilterNotifier& editor();
  [[nodiscard]] const TweetSearchFilterData& filter() const;

 private:
  void onState(const TweetSearchFilterData& filter);
  void rebuildRows();

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::optional<TweetSearchFilterData> initial_;
  OnFilterSaved onSaved_;
  Gtk::Button* searchButton_ = nullptr;
  Gtk::Revealer* hint_ = nullptr;
  ulo::ClearableTextField* author_ = nullptr;
  ulo::ClearableTextField* replyingTo_ = nullptr;
  Gtk::ComboBoxText* resultType_ = nullptr;
  Gtk::Box includes_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box excludes_{Gtk::ORIENTATION_VERTICAL};
  std::optional<TweetSearchFilterData> rowsFor_;
  sigc::connection rebuild_;
  state::Subscription subscription_;
};

// Registers the pages above under the screen names the router's search routes open.
void registerSearchScreens();

}  // namespace murmel::search
