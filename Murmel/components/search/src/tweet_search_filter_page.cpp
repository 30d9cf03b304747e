/*
 * Shows the form for an advanced search filter and hands the finished filter to a callback. The
 * notifier found under initial_ owns the values: widgets send each edit to it through editor(),
 * and its changes come back through onState. That updates the search button and the hint at once,
 * and leaves the fields and rows to an idle call that reads the filter afresh. save passes on a
 * valid filter and then pops the route.
 */
#include <glibmm/main.h>

#include "murmel/app_router/routes.h"
#include "murmel/l10n/s.h"
#include "murmel/search/search_pages.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/theme/geometry.h"

namespace murmel::search {
namespace {

using ulo::px;

using Notifier = TweetSearchFilterNotifier;

// Listed in the order of TweetSearchResultType, because the combo box's row number is cast to that
// enum and back. Reordering one without the other would select the wrong type.
const char* kResultTypeIds[] = {"mixed", "popular", "recent"};

}  // namespace

TweetSearchFilterPage::TweetSearchFilterPage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                             std::optional<TweetSearchFilterData> initialFilter, OnFilterSaved onSaved)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(container, theme),
      initial_(std::move(initialFilter)),
      onSaved_(std::move(onSaved)) {
  get_style_context()->add_class("tweet-search-filter");
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme_);
  // The starting values come from the provider; initial_ may be absent and serves as the key to
  // it.
  const TweetSearchFilterData start = container_.read(tweetSearchFilterProvider(initial_));

  auto* search = ulo::UloButton::transparent(theme_, ulo::makeIcon(ulo::UloIcon::search, 18), "", [this] { save(); });
  ulo::nameControl(*search, S::current().search());
  search->set_name("filter-search");
  // Kept for onState, which makes the button sensitive only while the filter is valid.
  searchButton_ = search;
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "advanced query", {search}, ulo::AppBarLeading::close,
                                                          [this] { (void)container_.read(routerProvider())->pop(); },
                                                          S::current().close()));

  auto* content = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  content->set_border_width(static_cast<guint>(px(s.base)));

  // Shown while the filter has something in it but nothing the search can start from.
  hint_ = Gtk::manage(new Gtk::Revealer());
  hint_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  hint_->set_transition_duration(250);
  auto* hintRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(s.base)));
  hintRow->get_style_context()->add_class("filter-hint");
  hintRow->set_margin_start(px(s.base));
  hintRow->set_margin_end(px(s.base));
  hintRow->set_margin_bottom(px(s.base));
  auto* info = ulo::makeIcon(ulo::UloIcon::info, 18);
  info->get_style_context()->add_class("filter-hint-icon");
  hintRow->pack_start(*info, Gtk::PACK_SHRINK);
  // The small title 2 smaller, in the text colour at 70 %.
  auto* hintText = ulo::styledLabel("a general / included search query is required", "title-small");
  hintText->get_style_context()->add_class("filter-hint-text");
  hintText->set_name("filter-hint-text");
  hintText->set_xalign(0);
  hintRow->pack_start(*hintText, Gtk::PACK_EXPAND_WIDGET);
  hint_->add(*hintRow);
  content->pack_start(*hint_, Gtk::PACK_SHRINK);

  author_ = Gtk::manage(new ulo::ClearableTextField(
      theme_, start.tweetAuthor, "tweet author", S::current().clear(), [this](const std::string& text) { editor().setTweetAuthor(text); },
      [](const std::string&) {}, [this] { editor().setTweetAuthor(""); }));
  author_->set_name("filter-author");
  replyingTo_ = Gtk::manage(new ulo::ClearableTextField(
      theme_, start.replyingTo, "replying to", S::current().clear(),
      [this](const std::string& text) { editor().setReplyingTo(text); },
      [](const std::string&) {}, [this] { editor().setReplyingTo(""); }));
  replyingTo_->set_name("filter-replying-to");
  resultType_ = Gtk::manage(new Gtk::ComboBoxText());
  resultType_->append(kResultTypeIds[0], "mixed (default)");
  resultType_->append(kResultTypeIds[1], "popular");
  resultType_->append(kResultTypeIds[2], "recent");
  // Set before the handler is connected, so the starting choice is not sent back to the notifier
  // as an edit.
  resultType_->set_active(static_cast<int>(start.resultType));
  resultType_->signal_changed().connect([this] {
    const int chosen = resultType_->get_active_row_number();
    if (chosen < 0) return;  // nothing chosen: ignored
    editor().setResultType(static_cast<TweetSearchResultType>(chosen));
  });
  ulo::UloListTileOptions results;
  results.titleText = "results";
  results.trailing = resultType_;
  auto* resultsRow = Gtk::manage(new ulo::UloListTile(theme_, std::move(results)));

  auto* general = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, px(s.small)));
  general->pack_start(*author_, Gtk::PACK_SHRINK);
  general->pack_start(*replyingTo_, Gtk::PACK_SHRINK);
  general->pack_start(*resultsRow, Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::manage(new ulo::ExpansionCard(theme_, "general", {general}, false)), Gtk::PACK_SHRINK);
  content->pack_start(*ulo::verticalSpacer(theme_), Gtk::PACK_SHRINK);
  // These two boxes are members of the page, not managed widgets. They stay for its whole life,
  // and rebuildRows replaces only their children.
  includes_.set_spacing(px(s.base));
  excludes_.set_spacing(px(s.base));
  content->pack_start(*Gtk::manage(new ulo::ExpansionCard(theme_, "includes", {&includes_}, false)), Gtk::PACK_SHRINK);
  content->pack_start(*ulo::verticalSpacer(theme_), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::manage(new ulo::ExpansionCard(theme_, "excludes", {&excludes_}, false)), Gtk::PACK_SHRINK);

  pack_start(*ulo::scrollingPage(*content, *appBar), Gtk::PACK_EXPAND_WIDGET);
  // The rows are there before the page is first measured: added to the empty lists afterwards, GTK kept the
  // cards' measure of an empty list and left the switch rows' titles room for a second line.
  rebuildRows();
  // This makes the hint visible as well, but its revealer keeps it folded until onState reveals
  // it.
  show_all();

  // Subscribed last, because onState uses the button and the hint, and its idle call uses the
  // fields and the rows; all of them must exist by then.
  subscription_ = container_.listen(
      tweetSearchFilterProvider(initial_), [this](const TweetSearchFilterData& next) { onState(next); }, true);
}

// The idle callback holds a plain this. One still pending when the page goes would otherwise run
// on a destroyed object.
TweetSearchFilterPage::~TweetSearchFilterPage() { rebuild_.disconnect(); }

// Finds the notifier by initial_ for every edit. initial_ must stay unchanged while the page
// lives, or edits would go to a different notifier than the one subscribed to.
TweetSearchFilterNotifier& TweetSearchFilterPage::editor() {
  return container_.read(tweetSearchFilterProvider(initial_).notifier());
}

// Refers to the provider's current value, so code that goes on to cause edits or to close the page
// takes a copy first.
const TweetSearchFilterData& TweetSearchFilterPage::filter() const {
  return container_.read(tweetSearchFilterProvider(initial_));
}

bool TweetSearchFilterPage::hintShown() const { return hint_->get_reveal_child(); }

// With an invalid filter nothing is handed over and the page stays open. The callback is optional:
// without it, a valid filter just closes the page.
void TweetSearchFilterPage::save() {
  if (!filter().isValid()) return;
  // Copied first: the call may close this page.
  const TweetSearchFilterData saved = filter();
  auto onSaved = onSaved_;
  if (onSaved) onSaved(saved);
  (void)container_.read(routerProvider())->pop();
}

void TweetSearchFilterPage::onState(const TweetSearchFilterData& f) {
  searchButton_->set_sensitive(f.isValid());
  // Hidden for an untouched filter and for one that can be searched. With only an excluded phrase
  // both checks are false, so the hint slides open.
  hint_->set_reveal_child(!(f.isEmpty() || f.isValid()));
  // The fields follow the stored text (a typed leading "@" disappears), after the edit that changed it.
  if (rebuild_.connected()) return;
  // Deferred because rebuildRows destroys rows, and the row whose callback made this edit may
  // still be running. At most one call is pending: three quick edits lead to one update, which
  // reads the latest filter instead of f.
  rebuild_ = Glib::signal_idle().connect([this] {
    const TweetSearchFilterData current = filter();
    author_->setText(current.tweetAuthor);
    replyingTo_->setText(current.replyingTo);
    if (resultType_->get_active_row_number() != static_cast<int>(current.resultType)) {
      resultType_->set_active(static_cast<int>(current.resultType));
    }
    rebuildRows();
    // Returning false removes the idle source. rebuild_ then no longer counts as connected, so the
    // next change can schedule a new call.
    return false;
  });
}

// Recreates the rows of both sections from the current filter. The constructor calls it directly;
// after that it runs from the idle call in onState.
void TweetSearchFilterPage::rebuildRows() {
  const TweetSearchFilterData f = filter();
  // Only when a list or a switch changed: typing in a field keeps its rows (and the focus) as they are.
  auto rowsOf = [](const TweetSearchFilterData& d) {
    // Blanks the fields that have no row here, so the comparison sees only lists and switches. An
    // author going from "a" to "ab" gives two equal copies, and the rows stay.
    TweetSearchFilterData rows = d;
    rows.tweetAuthor.clear();
    rows.replyingTo.clear();
    rows.resultType = TweetSearchResultType::mixed;
    return rows;
  };
  // rowsFor_ is unset before the first call, so that call gets past this check even for an empty
  // filter.
  if (rowsFor_ && rowsOf(*rowsFor_) == rowsOf(f)) return;
  rowsFor_ = f;
  ulo::destroyChildren(includes_);
  ulo::destroyChildren(excludes_);
  using Add = void (Notifier::*)(const std::string&);
  using Remove = void (Notifier::*)(std::size_t);
  using Set = void (Notifier::*)(bool);
  // Adds the row for one list. The member pointers let all seven lists share this code, and the
  // callbacks capture them by value because the row outlives this call.
  auto list = [this](Gtk::Box& into, const char* label, const std::vector<std::string>& entries, Add add, Remove remove) {
    auto* row = Gtk::manage(new ulo::FilterListEntry(
        [this]() -> const ulo::ThemeData& { return theme_.get(); }, label, entries, [this, add](const std::string& text) { (editor().*add)(text); },
        [this, remove](std::size_t index) { (editor().*remove)(index); }));
    // The section is part of the name because labels repeat: "hashtag" becomes
    // filter-include-hashtag in one box and filter-exclude-hashtag in the other.
    row->set_name(std::string("filter-") + (&into == &includes_ ? "include-" : "exclude-") + label);
    into.pack_start(*row, Gtk::PACK_SHRINK);
  };
  auto flag = [this](Gtk::Box& into, const char* label, bool value, Set set, bool enabled) {
    auto* row = Gtk::manage(new ulo::FilterSwitchTile(
        theme_, label, value, [this, set](bool next) { (editor().*set)(next); }, enabled));
    row->set_name(std::string("filter-") + (&into == &includes_ ? "include-" : "exclude-") + label);
    into.pack_start(*row, Gtk::PACK_SHRINK);
  };
  list(includes_, "keyword / phrase", f.includesPhrases, &Notifier::addIncludingPhrase, &Notifier::removeIncludingPhrase);
  list(includes_, "hashtag", f.includesHashtags, &Notifier::addIncludingHashtag, &Notifier::removeIncludingHashtag);
  list(includes_, "user mention", f.includesMentions, &Notifier::addIncludingMention,
       &Notifier::removeIncludingMention);
  list(includes_, "url", f.includesUrls, &Notifier::addIncludingUrl, &Notifier::removeIncludingUrls);
  // A switch is enabled only while its counterpart in the other section is off. Turning on the
  // excluded retweets disables this row at the next rebuild, which a changed switch brings about,
  // and turning them off frees it again.
  flag(includes_, "retweets", f.includesRetweets, &Notifier::setIncludesRetweets, !f.excludesRetweets);
  flag(includes_, "images", f.includesImages, &Notifier::setIncludesImages, !f.excludesImages);
  flag(includes_, "video", f.includesVideo, &Notifier::setIncludesVideo, !f.excludesVideo);
  list(excludes_, "keyword / phrase", f.excludesPhrases, &Notifier::addExcludingPhrase,
       &Notifier::removeExcludingPhrase);
  list(excludes_, "hashtag", f.excludesHashtags, &Notifier::addExcludingHashtag, &Notifier::removeExcludingHashtag);
  list(excludes_, "user mention", f.excludesMentions, &Notifier::addExcludingMention,
       &Notifier::removeExcludingMention);
  flag(excludes_, "retweets", f.excludesRetweets, &Notifier::setExcludesRetweets, !f.includesRetweets);
  flag(excludes_, "images", f.excludesImages, &Notifier::setExcludesImages, !f.includesImages);
  flag(excludes_, "video", f.excludesVideo, &Notifier::setExcludesVideo, !f.includesVideo);
  // GTK 3 creates widgets hidden, and the constructor's show_all covers just the first set of
  // rows, so each rebuild has to show its own.
  includes_.show_all();
  excludes_.show_all();
}

}  // namespace murmel::search
