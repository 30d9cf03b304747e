#include <algorithm>
#include <cmath>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include "murmel/app_router/routes.h"
#include "murmel/home/home_layout.h"
#include "murmel/l10n/s.h"
#include "murmel/search/search_pages.h"
#include "murmel/search/user_search.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/timeline_view/timeline_view.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::search {
namespace {

using ulo::px;

struct TabSpec {
  SearchTab tab;
  const char* label;
};

// "Photo" (one picture is enough to be found there), as the tab has always read.
constexpr TabSpec kTabs[] = {
    {SearchTab::latest, "Latest"},
    {SearchTab::photos, "Photo"},
    {SearchTab::videos, "Videos"},
    {SearchTab::people, "People"},
};

// A tab of text alone: the selected one in the primary colour over a line of it, the others in the
// text colour, blended while the pages slide. Colours are read when drawn, so a new theme shows at once.
class TextTab : public Gtk::Box, public ulo::BrindleTabScope {
 public:
  TextTab(ThemeReader theme, const std::string& text) : theme_(theme) {
    get_style_context()->add_class("search-text-tab");
    set_border_width(static_cast<unsigned>(px(ulo::UloSpacingThemeExtension::spacing(theme_).base)));
    auto* label = Gtk::manage(new Gtk::Label(text));
    label->get_style_context()->add_class("title-small");
    pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    ulo::nameForScreenReader(*this, text);  // the bar reads its tabs' names
  }
  void setSelectionValue(double value) override {
    if (value == value_) return;
    value_ = value;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The text in its own colour, drawn over in the primary colour as far as the tab is selected.
    Gtk::Box::on_draw(cr);
    const double selected = std::clamp(1.0 - value_, 0.0, 1.0);
    if (selected <= 0) return true;
    const auto& primary = theme_.get().colorScheme.primary;
    cr->push_group();
    Gtk::Box::on_draw(cr);
    auto text = cr->pop_group();
    cr->set_source_rgba(primary.red() / 255.0, primary.green() / 255.0, primary.blue() / 255.0, selected);
    cr->mask(text);
    const double line = 2;
    cr->rectangle(0, get_allocated_height() - line, get_allocated_width(), line);
    cr->fill();
    return true;
  }

 private:
  ThemeReader theme_;
  double value_ = 1;
};

// One tweet tab: the search timeline of the query in the timeline view, with its own reading place.
// `clearOfHomeBar`: the scroll-to-top button stands above the home bar when the bar is at the bottom, the
// pull-to-refresh mark below it when it is at the top (the Videos tab alone does so).
Gtk::Widget* tweetTab(state::ProviderContainer& container, const ulo::ThemeData& theme,
                      const state::StateNotifierProvider<SearchTimelineNotifier>& provider, const std::string& listKey,
                      bool clearOfHomeBar = false) {
  timeline_view::TimelineViewOptions o;
  if (clearOfHomeBar) {
    const home::HomeBarOffsets offsets = home::homeBarOffsetsNow(container, theme);
    o.refreshIndicatorOffset = offsets.refresh;
    o.scrollToTopOffset = offsets.scrollToTop;
  }
  o.listKey = listKey;
  // The query's first page is not here yet when the tab is made: its placeholders, which fade in from nothing,
  // come on the turn after the page's first frame instead of weighing on it.
  o.loadedAfterFirstFrame = true;
  // The home bar's room twice above the tweets when the bar sits at the top (none when it sits at the
  // bottom); below them the foot of the window, which has no inset on the desktop.
  const double top = home::homePaddingNow(container, theme).top;
  for (int i = 0; top > 0 && i < 2; ++i) {
    auto* room = Gtk::manage(new Gtk::Box());
    room->set_size_request(-1, px(top));
    room->show();  // a tab built after the page was shown
    o.beginSlivers.push_back(room);
  }
  auto source = timeline_view::timelineSource(container, provider);
  return Gtk::manage(new timeline_view::TimelineView(container, theme, std::move(source), std::move(o)));
}

}  // namespace

AllSearchPage::AllSearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string query)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme), query_(std::move(query)) {
  get_style_context()->add_class("all-search-page");
  people_ = container_.listen(userSearchProvider, [](const timeline::PaginatedUsersState&) {});
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme_);

  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "Search  " + query_ + "  results", {},
                                                          ulo::AppBarLeading::back, [this] {
                                                            (void)container_.read(routerProvider())->pop();
                                                          }, S::current().back()));
  title_ = &appBar->title();
  title_->set_ellipsize(Pango::ELLIPSIZE_END);

  const int count = static_cast<int>(std::size(kTabs));
  controller_ = std::make_unique<ulo::TabController>(count, 0);
  std::vector<Gtk::Widget*> tabs;
  for (const auto& spec : kTabs) {
    auto* tab = Gtk::manage(new TextTab(theme_, spec.label));
    tab->set_name(std::string("search-tab-") + spec.label);
    tabs.push_back(tab);
  }
  auto* bar = Gtk::manage(new ulo::BrindleTabBar(theme_, tabs, *controller_, s.small));
  bar->set_halign(Gtk::ALIGN_CENTER);
  bar->setScrollable(false);
  bar->set_margin_bottom(px(s.small));

  for (int i = 0; i < count; ++i) {
    auto* holder = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    holders_.push_back(holder);
  }
  built_.assign(holders_.size(), nullptr);
  auto* pages = Gtk::manage(new ulo::BrindleTabView(std::vector<Gtk::Widget*>(holders_.begin(), holders_.end()),
                                                    *controller_, 800));
  // A swipe starts after a tenth of the width the pages really have.
  pages->signal_size_allocate().connect([pages](Gtk::Allocation& a) { pages->setViewportWidth(a.get_width()); });
  // A pointer drag over the tweets selects their text, as everywhere on the desktop.
  pages->setTouchOnly(true);
  pages->set_hexpand(true);
  pages->set_vexpand(true);
  indexChanged_ = controller_->signalIndexChanged().connect([this](int index) {
    ensureBuilt(static_cast<std::size_t>(index));
  });
  // A tab is there while it is in view: the pages on both sides of a swipe are built (a glide passes over
  // the tabs between without asking for them), and once the pages settle the others go. Shown again, a
  // tab is made anew: its timeline, kept for a while after it was first asked for, shows what it holds;
  // the people tab searches again.
  position_ = controller_->signalAnimation().connect([this] { onPosition(); });

  auto* header = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  header->pack_start(*appBar, Gtk::PACK_SHRINK);
  header->pack_start(*bar, Gtk::PACK_SHRINK);
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*pages, header));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  ensureBuilt(0);
}

AllSearchPage::~AllSearchPage() {
  indexChanged_.disconnect();
  position_.disconnect();
}

void AllSearchPage::onPosition() {
  const double value = controller_->animationValue();
  if (!controller_->animating()) {
    ensureBuilt(static_cast<std::size_t>(std::floor(value)));
    ensureBuilt(static_cast<std::size_t>(std::ceil(value)));
  }
  if (value != controller_->index()) return;
  const auto current = static_cast<std::size_t>(controller_->index());
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  bool focusGone = false;
  for (std::size_t i = 0; i < built_.size(); ++i) {
    if (i == current || built_[i] == nullptr) continue;
    focusGone = focusGone || (focus != nullptr && (focus == built_[i] || focus->is_ancestor(*built_[i])));
    ulo::destroyChild(*holders_[i], *built_[i]);
    built_[i] = nullptr;
  }
  // The keys (Ctrl+Page Up/Down among them) go on from the tab now shown, not from nowhere.
  if (focusGone) holders_[current]->child_focus(Gtk::DIR_TAB_FORWARD);
}

bool AllSearchPage::on_key_press_event(GdkEventKey* event) {
  if ((event->state & GDK_CONTROL_MASK) != 0 && (event->keyval == GDK_KEY_Page_Down || event->keyval == GDK_KEY_Page_Up)) {
    const int step = event->keyval == GDK_KEY_Page_Down ? 1 : -1;
    const int next = controller_->index() + step;
    if (next >= 0 && next < controller_->length()) controller_->animateTo(next);
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

void AllSearchPage::select(SearchTab tab, bool animate) { controller_->animateTo(static_cast<int>(tab), animate); }

SearchTab AllSearchPage::selected() const { return static_cast<SearchTab>(controller_->index()); }

Gtk::Widget* AllSearchPage::tabContent(SearchTab tab) const { return built_.at(static_cast<std::size_t>(tab)); }

void AllSearchPage::ensureBuilt(std::size_t index) {
  if (index >= built_.size() || built_[index] != nullptr) return;
  Gtk::Widget* content = build(kTabs[index].tab);
  built_[index] = content;
  holders_[index]->pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  content->show();
}

Gtk::Widget* AllSearchPage::build(SearchTab tab) {
  switch (tab) {
    case SearchTab::latest:
      return tweetTab(container_, theme_, latestTimelineProvider(query_), "latest_timeline_" + query_);
    case SearchTab::photos:
      return tweetTab(container_, theme_, photosTimelineProvider(query_), "photos_timeline_" + query_);
    case SearchTab::videos:
      return tweetTab(container_, theme_, videosTimelineProvider(query_), "videos_timeline_" + query_, true);
    case SearchTab::people:
      return Gtk::manage(new UserSearchPage(container_, theme_, query_));
  }
  return Gtk::manage(new Gtk::Box());
}

UserSearchPage::UserSearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string query)
    : user_rows::PaginatedUsersPage(container, theme, user_rows::usersSource(container, userSearchProvider), "",
                                    "no users found", "error searching users", user_rows::UsersPageRetry::none) {
  auto& notifier = container.read(userSearchProvider.notifier());
  searching_.fireAndForget(notifier.search(std::move(query)));
  // The page has no title of its own: its tab's text names the list, which takes the focus while empty.
  ulo::nameForScreenReader(list(), kTabs[static_cast<std::size_t>(SearchTab::people)].label);
}

}  // namespace murmel::search
