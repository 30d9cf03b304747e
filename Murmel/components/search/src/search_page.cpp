/*
 * Builds the search landing page: a text field on top and the current trends below it. The page
 * widget only lays out the parts, while the trends list listens to the trends provider and redraws
 * itself as states come in. A submitted text and a tapped trend end the same way, in a push of the
 * results route with that text as its query.
 */
#include "murmel/app_router/routes.h"
#include "murmel/l10n/s.h"
#include "murmel/search/search_pages.h"
#include "tarvix/api/operation_table.h"
#include "ulo/icons/icons.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/theme/geometry.h"

namespace murmel::search {
namespace {

using ulo::px;

const ulo::UloSpacingTheme& spacing(const ulo::ThemeData& theme) { return ulo::UloSpacingThemeExtension::spacing(theme); }

}  // namespace

// The text goes on unchanged: a tap on the trend "#gtk" pushes "all_search" with query = "#gtk".
void openSearchResults(state::ProviderContainer& container, const std::string& query) {
  (void)container.read(routerProvider())->pushNamed("all_search", {}, {{"query", query}});
}

TrendsList::TrendsList(state::ProviderContainer& container, const ulo::ThemeData& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme) {
  get_style_context()->add_class("trends-list");
  const auto& s = spacing(theme_);
  set_margin_start(px(s.base));
  set_margin_end(px(s.base));
  set_margin_bottom(px(s.base));
  set_spacing(px(s.base));
  // The callback holds `this`, so the subscription must not outlive the list.
  subscription_ = container_.listen(
      trendsProvider, [this](const state::AsyncValue<Trends>& next) { onState(next); }, true);
}

// Reduces the state to a kind and the trend names, and rebuilds all children only when one of the
// two differs from what is shown.
void TrendsList::onState(const state::AsyncValue<Trends>& trends) {
  // Loading is tested before error, as in the branches below, so the kind names what is really
  // drawn.
  const std::string kind = trends.isLoading() ? "loading" : trends.hasError() ? "error" : "data";
  std::vector<std::string> names;
  if (const Trends* list = trends.valueOrNull()) {
    for (const auto& trend : *list) names.push_back(trend.name);
  }
  // The kind is compared too, because an error and an empty reply can both come without names.
  // Order counts: "a", "b" followed by "b", "a" rebuilds.
  if (kind == shownKind_ && names == shown_) return;
  shownKind_ = kind;
  shown_ = names;
  ulo::destroyChildren(*this);
  Gtk::Widget* shown = nullptr;
  if (trends.isLoading()) {
    shown = ulo::trendsListLoadingSliver(theme_);
  } else if (trends.hasError()) {
    // No retry: the trends load again when their notifier is made anew.
    shown = Gtk::manage(new ulo::InfoMessage(theme_, "", "error requesting trends"));
  } else if (const Trends* list = trends.valueOrNull(); list == nullptr || list->empty()) {
    shown = Gtk::manage(new ulo::InfoMessage(theme_, "", "no trends"));
  }
  if (shown != nullptr) {
    pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    // A later state adds its widgets after the page's own show_all(), so they have to be shown
    // here.
    shown->show_all();
    return;
  }
  // Reached only with at least one trend: a null or empty list has already taken the "no trends"
  // branch and returned.
  for (const auto& trend : *trends.valueOrNull()) {
    ulo::UloListTileOptions o;
    auto* name = ulo::styledLabel(trend.name, "title-small");
    // GTK mirrors a label's xalign in right-to-left locales; with the direction fixed, 0 stays the
    // left edge.
    name->set_direction(Gtk::TEXT_DIR_LTR);
    name->set_xalign(0);
    o.title = name;
    if (trend.trendMetadata && trend.trendMetadata->metaDescription) o.subtitleText = *trend.trendMetadata->metaDescription;
    o.leading = ulo::makeIcon(ulo::UloIcon::search, 18);
    o.rounded = true;
    // The name is copied into the callback, since `trend` refers into a state that may be replaced
    // before the tap.
    o.onTap = [this, query = trend.name] { openSearchResults(container_, query); };
    auto* card = Gtk::manage(new ulo::UloListCard(theme_, std::move(o)));
    card->get_style_context()->add_class("trend-card");
    pack_start(*card, Gtk::PACK_SHRINK);
    card->show_all();
  }
}

SearchPage::SearchPage(state::ProviderContainer& container, const ulo::ThemeData& theme, bool canGoBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const auto& s = spacing(theme);
  // This back callback and the field's submit callback hold `container` by reference, so it must
  // outlive the page.
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(
      theme, "search", {}, canGoBack ? ulo::AppBarLeading::back : ulo::AppBarLeading::none,
      [&container] { (void)container.read(routerProvider())->pop(); }, S::current().back()));

  auto* bars = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  bars->pack_start(*appBar, Gtk::PACK_SHRINK);
  auto* content = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  // The field stands where an app bar's title would: the text is submitted as typed, even when empty.
  field_ = Gtk::manage(new ulo::ClearableTextField(
      theme, "", "", S::current().clear(), [](const std::string&) {},
      [&container](const std::string& text) { openSearchResults(container, text); }, [] {}));
  // No hint in the field; a screen reader still hears what it is for.
  ulo::nameForScreenReader(field_->entry(), S::current().search());
  field_->get_style_context()->add_class("search-app-bar");
  field_->set_margin_start(px(s.base));
  field_->set_margin_end(px(s.base));
  field_->set_margin_top(px(s.small));
  bars->pack_start(*field_, Gtk::PACK_SHRINK);
  content->pack_start(*ulo::largeVerticalSpacer(theme), Gtk::PACK_SHRINK);
  content->pack_start(*ulo::largeVerticalSpacer(theme), Gtk::PACK_SHRINK);
  trends_ = Gtk::manage(new TrendsList(container, theme));
  content->pack_start(*trends_, Gtk::PACK_EXPAND_WIDGET);

  frame_ = Gtk::manage(new ulo::ScrollingColumn(*content, *bars, px(s.base), 16));
  pack_start(*Gtk::manage(new ulo::BrindleScaffold(*frame_)), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace murmel::search
