/*
 * Edits one timeline filter through a notifier that holds the working copy, so the filter store
 * stays untouched until the user saves. Each field and row writes its edit to the notifier, and
 * the new state comes back through a listener: the name's feedback changes at once, the include
 * and exclude rows in an idle callback. Saving writes the state to the store, tells the opener and
 * pops the page. Closing pops at once if nothing was modified, and asks first otherwise.
 */
#include <glibmm/main.h>

#include "murmel/app_router/routes.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/l10n/s.h"
#include "page_parts.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/theme/geometry.h"

namespace murmel::filters {

namespace {

using ulo::px;

constexpr int kNameLimit = 30;

using Editor = timeline::TimelineFilterCreationNotifier;

}  // namespace

// Without an initial filter the page starts from an empty one, and editsExisting_ remembers the
// difference so that save() can choose between adding and updating. initial_ is also the argument
// with which the provider is looked up everywhere on this page, so it must not change while the
// page lives; edits go to the notifier's state instead.
TimelineFilterCreation::TimelineFilterCreation(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                               std::optional<timeline::TimelineFilter> initialTimelineFilter,
                                               OnTimelineFilterSaved onSaved)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(container, theme),
      // A new filter keeps one uuid from the first frame until it is saved.
      initial_(initialTimelineFilter.value_or(timeline::TimelineFilter::empty())),
      editsExisting_(initialTimelineFilter.has_value()),
      onSaved_(std::move(onSaved)) {
  get_style_context()->add_class("timeline-filter-creation");
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme_);

  auto* saveButton = ulo::UloButton::transparent(theme_, ulo::makeIcon(ulo::UloIcon::check, 18), "", [this] { save(); });
  ulo::nameControl(*saveButton, S::current().save());
  saveButton->set_name("save-filter");
  save_ = saveButton;
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "timeline filter creation", {saveButton},
                                                          ulo::AppBarLeading::close, [this] { leave(); },
                                                          S::current().close()));

  auto* content = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, px(s.base)));
  content->set_border_width(static_cast<guint>(px(s.base)));

  // The name: at most 30 characters, with the count and the error under the field.
  auto* nameBox = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, px(s.small / 2)));
  name_.set_max_length(kNameLimit);
  name_.set_text(initial_.name);
  name_.set_name("filter-name");
  ulo::nameForScreenReader(name_, "name");  // heard, not shown: the field stands without a label
  name_.get_style_context()->add_class("filter-field");
  // Connected only after the initial name is set, so filling the field does not count as an edit
  // by the user.
  name_.signal_changed().connect([this] { editor().updateName(name_.get_text()); });
  auto* under = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  nameError_.set_text("enter a name");
  nameError_.set_xalign(0);
  nameError_.get_style_context()->add_class("filter-error-text");
  // Keeps show_all() from revealing the error; onState() alone decides whether it is visible.
  nameError_.set_no_show_all(true);
  nameCounter_.get_style_context()->add_class("filter-counter");
  nameCounter_.get_style_context()->add_class("dim-label");
  under->pack_start(nameError_, Gtk::PACK_EXPAND_WIDGET);
  under->pack_end(nameCounter_, Gtk::PACK_SHRINK);
  nameBox->pack_start(name_, Gtk::PACK_SHRINK);
  nameBox->pack_start(*under, Gtk::PACK_SHRINK);
  content->pack_start(*nameBox, Gtk::PACK_SHRINK);

  includes_.set_spacing(px(s.small));
  excludes_.set_spacing(px(s.small));
  content->pack_start(*Gtk::manage(new ulo::ExpansionCard(theme_, "includes", {&includes_}, false)), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::manage(new ulo::ExpansionCard(theme_, "excludes", {&excludes_}, false)), Gtk::PACK_SHRINK);

  pack_start(*ulo::scrollingPage(*content, *appBar), Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Listening starts once the widgets stand, because onState() writes to the save button, the name
  // field, the error and the counter.
  subscription_ = container_.listen(
      timeline::timelineFilterCreationProvider(initial_), [this](const timeline::TimelineFilter& f) { onState(f); },
      true);
  // The rows are there before the page is first measured: GTK 3 kept the way the cards' bodies measure
  // from when they were empty, and rows added after that were given the height they take at their
  // narrowest, the cards standing taller than their rows until something restyled them.
  rebuildGroups();
}

TimelineFilterCreation::~TimelineFilterCreation() {
  // The waiting idle callback captures this page, so it must not run after the page is gone. The
  // question's buttons capture the page too, so an open question is closed with it.
  rebuild_.disconnect();
  if (question_) question_->close();
}

// The notifier is looked up on each call, so the handlers need to keep no pointer to it.
Editor& TimelineFilterCreation::editor() const {
  return container_.read(timeline::timelineFilterCreationProvider(initial_).notifier());
}

// Validity is asked from the notifier rather than worked out here, so the save button, the error
// text and the field's style agree with the check in save().
void TimelineFilterCreation::onState(const timeline::TimelineFilter& f) {
  const bool valid = editor().valid();
  save_->set_sensitive(valid);
  nameError_.set_visible(!valid);
  if (valid) {
    name_.get_style_context()->remove_class("invalid");
  } else {
    name_.get_style_context()->add_class("invalid");
  }
  // Characters are counted, not bytes: "né" takes three bytes in UTF-8 but shows as 2/30, in line
  // with the field's own limit, which also counts characters.
  nameCounter_.set_text(std::to_string(g_utf8_strlen(f.name.c_str(), -1)) + "/" + std::to_string(kNameLimit));
  // The rows follow after the edit that changed them (a chip's delete button is still handling its click).
  if (rebuild_.connected()) return;
  // One callback serves all the changes made before the loop is idle: while it waits, later
  // changes return above, and when it runs it reads the newest state. Returning false removes it,
  // so the next change can schedule another.
  rebuild_ = Glib::signal_idle().connect([this] {
    rebuildGroups();
    return false;
  });
}

// Makes all rows again from the notifier's state, unless nothing but the name has changed since
// the last build. Both sides are compared with the name cleared: renaming "a" to "b" compares
// equal and returns early, while adding a hashtag differs and rebuilds. On the first call
// groupsFor_ is empty, so the rows are built even for an empty filter.
void TimelineFilterCreation::rebuildGroups() {
  const timeline::TimelineFilter f = editor().state();
  // Typing the name keeps the rows (and the focus in a list field) as they are.
  auto rowsOf = [](timeline::TimelineFilter d) {
    d.name.clear();
    return d;
  };
  if (groupsFor_ && rowsOf(*groupsFor_) == rowsOf(f)) return;
  groupsFor_ = f;
  // The old rows go first, or the new ones would be packed below them.
  ulo::destroyChildren(includes_);
  ulo::destroyChildren(excludes_);
  using Add = void (Editor::*)(const std::string&);
  using Remove = void (Editor::*)(std::size_t);
  using Set = void (Editor::*)(bool);
  // The rows' titles are the page's own lower-case English words in every interface language.
  auto list = [this](Gtk::Box& into, const char* label, const std::vector<std::string>& entries, Add add, Remove remove) {
    // The member pointers let one helper serve every list: the row reports a text to add or the
    // position of an entry to remove, and the chosen method is called on the editor. The theme is
    // passed as a function, so the row can ask for the current one later.
    auto* row = Gtk::manage(new ulo::FilterListEntry(
        [this]() -> const ulo::ThemeData& { return theme_.get(); }, label, entries, [this, add](const std::string& text) { (editor().*add)(text); },
        [this, remove](std::size_t index) { (editor().*remove)(index); }));
    // The same label occurs in both groups, so the prefix keeps the names apart:
    // "include-hashtags" and "exclude-hashtags".
    row->set_name(std::string(&into == &includes_ ? "include-" : "exclude-") + label);
    into.pack_start(*row, Gtk::PACK_SHRINK);
  };
  auto flag = [this](Gtk::Box& into, const char* label, bool value, Set set) {
    auto* row = Gtk::manage(
        new ulo::FilterSwitchTile(theme_, label, value, [this, set](bool next) { (editor().*set)(next); }, true));
    row->set_name(std::string(&into == &includes_ ? "include-" : "exclude-") + label);
    into.pack_start(*row, Gtk::PACK_SHRINK);
  };
  flag(includes_, "image(s)", f.includes.image, &Editor::updateIncludeImages);
  flag(includes_, "gif", f.includes.gif, &Editor::updateIncludeGif);
  flag(includes_, "video", f.includes.video, &Editor::updateIncludeVideo);
  list(includes_, "keyword / phrase", f.includes.phrases, &Editor::addIncludingPhrase, &Editor::removeIncludingPhrase);
  list(includes_, "hashtags", f.includes.hashtags, &Editor::addIncludingHashtags, &Editor::removeIncludingHashtags);
  list(includes_, "mentions", f.includes.mentions, &Editor::addIncludingMentions, &Editor::removeIncludingMentions);
  flag(excludes_, "replies", f.excludes.replies, &Editor::updateExcludeReplies);
  flag(excludes_, "retweets", f.excludes.retweets, &Editor::updateExcludeRetweets);
  list(excludes_, "keyword / phrase", f.excludes.phrases, &Editor::addExcludingPhrase, &Editor::removeExcludingPhrase);
  list(excludes_, "hashtags", f.excludes.hashtags, &Editor::addExcludingHashtags, &Editor::removeExcludingHashtags);
  list(excludes_, "mentions", f.excludes.mentions, &Editor::addExcludingMentions, &Editor::removeExcludingMentions);
  // New GTK 3 widgets start hidden, and rows rebuilt later missed the show_all() of the
  // constructor.
  includes_.show_all();
  excludes_.show_all();
}

// Checks validity itself, so an invalid filter is not stored even if this is reached by some way
// other than the button.
void TimelineFilterCreation::save() {
  if (!editor().valid()) return;
  // Copied first: closing the page destroys this view.
  const timeline::TimelineFilter saved = editor().state();
  auto& store = container_.read(timeline::timelineFilterProvider.notifier());
  if (editsExisting_) {
    store.updateTimelineFilter(saved);
  } else {
    store.addTimelineFilter(saved);
  }
  // The callback and the router are held in locals, so the last steps do not depend on members of
  // the view. The callback runs after the store has the filter, so it can already refer to it by
  // uuid, and before the page is popped.
  auto onSaved = onSaved_;
  auto router = container_.read(routerProvider());
  if (onSaved) onSaved(saved);
  (void)router->pop();
}

void TimelineFilterCreation::leave() {
  if (!editor().modified()) {
    (void)container_.read(routerProvider())->pop();
    return;
  }
  // Pressing close again while the question is open does not stack a second one.
  if (question_ && question_->isOpen()) return;
  auto* c = &container_;
  // A weak reference tells the idle callback below whether the page still exists, without keeping
  // it alive.
  std::weak_ptr<void> page = alive_;
  ulo::UloDialogOptions options;
  options.title = "discard changes?";
  auto* cancel = ulo::UloButton::text(theme_, nullptr, "cancel", [this] {
    if (question_) question_->close();
  });
  cancel->set_name("discard-cancel");
  // The idle callback captures the container and the weak reference but not this page, since the
  // page may be destroyed before it runs.
  auto* discard = ulo::UloButton::text(theme_, nullptr, "discard", [this, c, page] {
    // The page goes after the dialog's click is handled (closing destroys this button), if still there.
    Glib::signal_idle().connect_once([c, page] {
      if (!page.expired()) (void)c->read(routerProvider())->pop();
    });
    if (question_) question_->close();
  });
  discard->set_name("discard-confirm");
  options.actions = {cancel, discard};
  auto* dialog = Gtk::manage(new ulo::UloDialog(theme_, std::move(options)));
  dialog->set_name("discard-question");
  // The route is kept so that the buttons and the destructor can close the question and leave()
  // can tell whether it is open.
  question_ = ulo::showUloDialog(*this, *dialog);
}

}  // namespace murmel::filters
