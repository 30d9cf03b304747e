/*
 * Builds the page for mute keywords: the presets, a field with its buttons, and one chip for each
 * keyword in the notifier's list. Presses go to the notifier, which stores the change and sets its
 * state; the chips are not edited directly. The page's listener answers a new state by rebuilding
 * all chips in an idle callback, and several changes before that callback runs lead to one
 * rebuild.
 */
#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include "murmel/app_router/routes.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/l10n/s.h"
#include "murmel/services/toast_utils.h"
#include "ulo/widgets/outlined_field.h"
#include "page_parts.h"
#include "wrap_box.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/geometry.h"

namespace murmel::filters {

namespace {

using ulo::px;

}  // namespace

MutesListShowPage::MutesListShowPage(state::ProviderContainer& container, const ulo::ThemeData& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme) {
  get_style_context()->add_class("mute-keywords-page");
  const auto& s = ulo::UloSpacingThemeExtension::spacing(theme_);
  const bool pushed = container_.read(routerProvider())->canPop();
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "Mute KeyWords", {},
                                                          pushed ? ulo::AppBarLeading::back : ulo::AppBarLeading::none,
                                                          [this] { (void)container_.read(routerProvider())->pop(); }, S::current().back()));
  auto* content = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  content->set_border_width(16);

  // The presets, in a box of their own height that scrolls when they need more: a tap shows a list's
  // keywords, "Add All" mutes them all.
  auto* presets = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  // The handlers keep a reference to the preset itself, which stays valid because muteListItems
  // gives a list made once. Looping over copies would leave the handlers with a dead reference.
  for (const MuteList& preset : muteListItems()) {
    ulo::UloListTileOptions o;
    o.titleText = preset.name;
    o.subtitleText = preset.description;
    o.leading = ulo::makeIcon(ulo::UloIcon::bulletedList, 24);
    auto* addAll = ulo::UloButton::elevated(theme_, "Add All", [this, &preset] { addPreset(preset); });
    addAll->set_name("add-all-" + preset.id);
    addAll->set_valign(Gtk::ALIGN_CENTER);
    o.trailing = addAll;
    o.onTap = [this, &preset] { showPreset(preset); };
    auto* card = Gtk::manage(new ulo::UloListCard(theme_, std::move(o)));
    card->set_name("preset-" + preset.id);
    card->property_margin() = 8;
    presets->pack_start(*card, Gtk::PACK_SHRINK);
  }
  auto* presetBox = Gtk::manage(new Gtk::ScrolledWindow());
  presetBox->set_name("mute_keyword_listView");
  presetBox->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  presetBox->set_size_request(-1, 270);
  presetBox->add(*presets);
  content->pack_start(*presetBox, Gtk::PACK_SHRINK);

  // The field and its buttons.
  field_.set_name("mute-keyword-field");
  ulo::nameForScreenReader(field_, "mute Keyword");
  // Enter in the field is the desktop's way to press "Add".
  field_.signal_activate().connect([this] { add(); });
  // Any edit takes back the mark that add() sets on a refused text. The handler uses fieldFrame_,
  // which is made below, so the text must not change before that.
  field_.signal_changed().connect([this] {
    field_.get_style_context()->remove_class("invalid");
    fieldFrame_->queue_draw();
  });
  fieldFrame_ = Gtk::manage(new ulo::OutlinedField(field_, "mute Keyword", "add mute Keyword, filter timeline tweet",
                                              [this]() -> const ulo::ThemeData& { return theme_.get(); }));
  content->pack_start(*fieldFrame_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, px(s.large)));
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->set_margin_top(16);
  auto* addButton = ulo::UloButton::elevated(theme_, "Add", [this] { add(); });
  addButton->set_name("mute-add");
  auto* removeAllButton = ulo::UloButton::elevated(theme_, "Remove All", [this] { removeAll(); });
  removeAllButton->set_name("mute-remove-all");
  buttons->pack_start(*addButton, Gtk::PACK_SHRINK);
  buttons->pack_start(*removeAllButton, Gtk::PACK_SHRINK);
  content->pack_start(*buttons, Gtk::PACK_SHRINK);
  chips_.set_margin_top(16);
  content->pack_start(chips_, Gtk::PACK_SHRINK);

  pack_start(*scrollingPageWithScrollToTop(theme_, *content, *appBar), Gtk::PACK_EXPAND_WIDGET);
  show_all();
  showChips(notifier().state());
  // A chip goes after the click on its own delete button is handled.
  subscription_ = container_.listen(muteKeywordsProvider, [this](const std::vector<std::string>&) {
    // A rebuild is already waiting and will read the newest state, so a second one is not needed.
    if (pendingChips_.connected()) return;
    pendingChips_ = Glib::signal_idle().connect([this] {
      showChips(notifier().state());
      // False ends the idle callback; its connection then counts as closed, and the next change
      // can start a new one.
      return false;
    });
  });
}

// Both the waiting callback and the dialog's button hold a pointer to this page, so the callback
// is cancelled and the dialog closed before the page goes.
MutesListShowPage::~MutesListShowPage() {
  pendingChips_.disconnect();
  if (presetDialog_) presetDialog_->close();
}

MuteKeywordsNotifier& MutesListShowPage::notifier() const { return container_.read(muteKeywordsProvider.notifier()); }

// Passes the typed text on as it is, since splitting and trimming are done behind the notifier. A
// refused text stays in the field, marked as invalid.
void MutesListShowPage::add() {
  const std::string text = field_.get_text();
  const auto refuse = [this] {
    field_.get_style_context()->add_class("invalid");
    fieldFrame_->queue_draw();
  };
  if (text.empty()) return refuse();
  ToastUtils::showLoading("");
  // False only when the text stands for no keyword. One that is in the list already counts as
  // added, so the success message shows for it too.
  const bool added = notifier().add(text);
  async::fireAndForget(ToastUtils::closeShowLoading());
  // Blank or only commas: the field is marked and nothing is stored.
  if (!added) return refuse();
  ToastUtils::showInfoToast("Add Success");
  field_.set_text("");
}

void MutesListShowPage::addPreset(const MuteList& preset) {
  ToastUtils::showLoading("");
  notifier().addAll(preset.keywords());
  // The overlay closes at once (the task is complete when it returns).
  async::fireAndForget(ToastUtils::closeShowLoading());
  ToastUtils::showInfoToast("Add Success");
}

void MutesListShowPage::removeAll() {
  ToastUtils::showLoading("");
  notifier().removeAll();
  async::fireAndForget(ToastUtils::closeShowLoading());
  ToastUtils::showInfoToast("Remove All Success");
  field_.set_text("");
}

void MutesListShowPage::showPreset(const MuteList& preset) {
  // Only one dialog is tracked in presetDialog_, so an open one is closed before its handle is
  // replaced.
  if (presetDialog_ && presetDialog_->isOpen()) presetDialog_->close();
  auto* text = ulo::styledLabel(preset.content, "body-medium");
  text->set_xalign(0);
  // The keywords are joined by commas without added blanks, which leaves few places to break a
  // line, so breaking inside a word is allowed.
  text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text->set_width_chars(48);
  text->set_max_width_chars(60);
  ulo::UloDialogOptions options;
  options.content = text;
  // The dialog does not exist yet, so the button looks it up in presetDialog_ when pressed.
  auto* ok = ulo::UloButton::text(theme_, nullptr, "ok", [this] {
    if (presetDialog_) presetDialog_->close();
  });
  ok->set_name("preset-ok");
  options.actions = {ok};
  auto* dialog = Gtk::manage(new ulo::UloDialog(theme_, std::move(options)));
  dialog->set_name("preset-dialog");
  // The whole list shows, scrolling only when it is taller than the window allows.
  dialog->contentArea().set_propagate_natural_height(true);
  presetDialog_ = ulo::showUloDialog(*this, *dialog);
}

void MutesListShowPage::showChips(const std::vector<std::string>& keywords) {
  ulo::destroyChildren(chips_);
  if (keywords.empty()) return;
  const int small = px(ulo::UloSpacingThemeExtension::spacing(theme_).small);
  auto* wrap = Gtk::manage(new WrapBox(8, 8));
  wrap->set_name("keyword-chips");
  for (const std::string& keyword : keywords) {
    auto* chip = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, small / 2));
    chip->get_style_context()->add_class("chip");
    chip->set_name("keyword-chip");
    // Blanks at either end are part of a keyword: they are shown as they are.
    chip->pack_start(*ulo::styledLabel(keyword, "", false), Gtk::PACK_SHRINK);
    // The keyword is captured as a copy, because the list it comes from is replaced on each
    // change. The button lives on until the idle rebuild, so the message after remove() still runs
    // in a live handler.
    auto* remove = ulo::UloButton::transparent(theme_, ulo::makeIcon(ulo::UloIcon::close, 18), "", [this, keyword] {
      notifier().remove(keyword);
      ToastUtils::showInfoToast("Delete Success");
    }, 0.0);
    remove->get_style_context()->add_class("compact");
    chip->pack_start(*remove, Gtk::PACK_SHRINK);
    wrap->add(*chip);
  }
  chips_.pack_start(*wrap, Gtk::PACK_SHRINK);
  // The page's own show_all ran before these widgets existed, and new widgets start hidden.
  chips_.show_all();
}

}  // namespace murmel::filters
