/*
 * Edits one theme on a working copy that a provider keeps per theme id, and draws the page in the
 * colours being edited. The name field, the colour rows and the background list change the copy
 * through act(). The container's listener then calls show(), which builds a fresh preview theme
 * and pushes its colours, limits and style sheet back into the widgets. save() hands the copy to
 * the theme preferences and closes, while requestLeave() asks first when something was modified.
 * Once saved_ is set, act(), show() and save() do nothing more.
 */
#include "murmel/settings/custom_theme_page.h"

#include <fmt/format.h>
#include <gtkmm/scrolledwindow.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/router/router.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/settings/custom_theme_notifier.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/settings/theme_resolution.h"
#include "ulo/icons/icons.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_css.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/theme/geometry.h"

namespace murmel {
namespace {

// Shared by the entry's limit and the counter below it, so the two cannot disagree.
constexpr int kMaxNameLength = 20;

using ulo::px;

}  // namespace

// The members build on each other: preview_ needs display_, and layout_ comes out of preview_, so
// they have to be initialised in this order.
CustomThemePage::CustomThemePage(state::ProviderContainer& container, std::optional<std::int64_t> themeId,
                                 std::function<void()> close)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      themeId_(themeId),
      close_(std::move(close)),
      display_(container.read(displayPreferencesProvider)),
      preview_(std::make_unique<BrindleTheme>(buildBrindleTheme(container.read(customThemeProvider(themeId)), display_))),
      layout_(preview_->themeData()) {
  set_name("CustomThemePage");
  // Without a callback, as when the registered screen builds the page, closing pops the router.
  // The container is captured by reference and has to outlive the page.
  if (!close_) {
    close_ = [&container] { (void)container.read(routerProvider())->pop(); };
  }
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(layout_);

  // The app bar: back (asks first when something changed), the title, the check mark that saves.
  std::weak_ptr<int> weak = alive_;
  // The weak pointer expires together with alive_, so a handler that runs after the page is gone
  // does not touch it.
  saveButton_ = ulo::UloButton::transparent(layout_, ulo::makeIcon(ulo::UloIcon::check, 24), "",
                                            [this, weak] {
                                              if (!weak.expired()) save();
                                            },
                                            spacing.small);
  saveButton_->set_name("save-theme");
  ulo::nameControl(*saveButton_, S::current().save());
  auto* appBar = Gtk::make_managed<ulo::BrindleSliverAppBar>(layout_, "custom theme",
                                                             std::vector<Gtk::Widget*>{saveButton_},
                                                             ulo::AppBarLeading::back,
                                                             [this] { requestLeave(); },
                                                             S::current().back());

  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, px(spacing.base));
  list->set_margin_start(px(spacing.base));
  list->set_margin_end(px(spacing.base));
  list->set_margin_top(px(spacing.base));
  list->set_margin_bottom(px(spacing.base));

  // The name: at most 20 characters, counted under the field, "invalid name" while the rule is broken.
  auto* nameBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, px(spacing.small / 2));
  // GTK counts this limit in characters and cuts longer text, typed or set: 26 letters leave the
  // first 20.
  name_.set_max_length(kMaxNameLength);
  name_.set_name("theme-name");
  // No hint in the field: its text is the name itself; a screen reader hears what it is.
  ulo::nameForScreenReader(name_, S::current().themeName());
  // Filled in before the change handler is connected, so opening the page does not rename
  // anything.
  name_.set_text(container_.read(customThemeProvider(themeId_)).name);
  name_.signal_changed().connect([this] {
    // Tells show() that the change came from the field. If the rename notifies the listener at
    // once, show() must not write the text back, which would move the caret.
    naming_ = true;
    act([this](CustomThemeNotifier& n) { n.rename(name_.get_text()); });
    naming_ = false;
  });
  auto* nameFoot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  nameError_.set_text("invalid name");
  nameError_.get_style_context()->add_class("error-text");
  nameError_.get_style_context()->add_class("body-small");
  nameError_.set_xalign(0);
  // Keeps the show_all() further down from revealing the error; only show() decides whether it is
  // seen.
  nameError_.set_no_show_all(true);
  counter_.get_style_context()->add_class("body-small");
  counter_.set_opacity(0.7);
  nameFoot->pack_start(nameError_, Gtk::PACK_EXPAND_WIDGET);
  nameFoot->pack_end(counter_, Gtk::PACK_SHRINK);
  nameBox->pack_start(name_, Gtk::PACK_SHRINK);
  nameBox->pack_start(*nameFoot, Gtk::PACK_SHRINK);
  list->pack_start(*nameBox, Gtk::PACK_SHRINK);

  // Ties a row to the notifier method its colour goes to. alpha says whether the picker offers
  // opacity.
  struct Single {
    ColorProperty property;
    const char* title;
    bool alpha;
    void (CustomThemeNotifier::*change)(ulo::Color);
  };
  for (const Single& single : {Single{ColorProperty::primary, "primary", false, &CustomThemeNotifier::changePrimaryColor},
                               Single{ColorProperty::secondary, "secondary", false, &CustomThemeNotifier::changeSecondaryColor},
                               Single{ColorProperty::card, "card", true, &CustomThemeNotifier::changeCardColor},
                               Single{ColorProperty::statusBar, "status bar", true, &CustomThemeNotifier::changeStatusBarColor},
                               Single{ColorProperty::navBar, "navigation bar", true, &CustomThemeNotifier::changeNavBarColor}}) {
    CustomThemeColorRow::Options options;
    options.title = single.title;
    options.alpha = single.alpha;
    // The method pointer is copied because the list of Single values ends with the loop. The
    // colour may be captured by reference inside, since act() runs the edit before it returns.
    options.onChanged = [this, weak, change = single.change](ulo::Color color) {
      if (!weak.expired()) act([&](CustomThemeNotifier& n) { (n.*change)(color); });
    };
    auto* row = Gtk::make_managed<CustomThemeColorRow>(layout_, std::move(options));
    row->set_name(std::string(single.title) + "-color");
    rows_[static_cast<std::size_t>(single.property)] = row;
    list->pack_start(*row, Gtk::PACK_SHRINK);
  }

  CustomThemeBackgroundColors::Actions actions;
  actions.change = [this, weak](std::size_t i, ulo::Color color) {
    if (!weak.expired()) act([&](CustomThemeNotifier& n) { n.changeBackgroundColor(i, color); });
  };
  // The limit is asked again at the moment of acting, so a request that comes when only the
  // minimum is left changes nothing.
  actions.remove = [this](std::size_t i) {
    act([&](CustomThemeNotifier& n) {
      if (n.canRemoveBackgroundColor()) n.removeBackgroundColor(i);
    });
  };
  actions.move = [this](std::size_t from, std::size_t drop) {
    // The list counts the drop place before the row left it; the working copy after.
    act([&](CustomThemeNotifier& n) { n.reorderBackgroundColor(from, drop > from ? drop - 1 : drop); });
  };
  actions.add = [this] {
    act([](CustomThemeNotifier& n) {
      if (n.canAddBackgroundColor()) n.addBackgroundColor();
    });
  };
  background_ = Gtk::make_managed<CustomThemeBackgroundColors>(layout_, std::move(actions));
  list->pack_start(*background_, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*list);
  scroll->set_vexpand(true);
  pack_start(*Gtk::make_managed<ulo::BrindleScaffold>(*Gtk::make_managed<ulo::FloatingAppBar>(*scroll, *appBar)),
             Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The desktop's status and navigation bar colours have no counterpart in a window: the theme's bar
  // colours are edited and stored, and drawn only on their rows.
  subscription_ = container_.listen(customThemeProvider(themeId_),
                                    [this](const BrindleThemeData& data) { show(data); });
  // The first fill, done last because show() uses the rows, the background list and the save
  // button without checking that they exist.
  show(container_.read(customThemeProvider(themeId_)));
}

CustomThemePage::~CustomThemePage() {
  // The subscription ends first, so nothing that happens while the dialogs close can call show()
  // on a page being torn down. The question and the pickers were opened by this page and must not
  // stay behind it.
  subscription_.close();
  if (question_) question_->close();
  for (CustomThemeColorRow* row : rows_) {
    if (row != nullptr && row->picker()) row->picker()->close();
  }
  for (CustomThemeColorRow* row : background_->rows()) {
    if (row->picker()) row->picker()->close();
  }
}

// The one way for widgets to change the working copy. Edits that arrive after a save are dropped.
void CustomThemePage::act(const std::function<void(CustomThemeNotifier&)>& edit) {
  if (saved_) return;
  // Read when acting: a save replaces the working copy's notifier.
  edit(container_.read(customThemeProvider(themeId_).notifier()));
}

std::string CustomThemePage::pageCss() const {
  const ulo::ThemeData& t = preview_->themeData();
  // Doubled braces come out as single ones in the sheet. The divider colour and radius are the
  // preview's, so outlines follow the edited theme.
  return fmt::format(".custom-theme-outlined {{ border: 1px solid {}; border-radius: {}px; }}\n",
                     ulo::cssColor(t.dividerColor), ulo::UloShapeThemeExtension::shape(t).radius());
}

void CustomThemePage::show(const BrindleThemeData& data) {
  if (saved_) return;
  const CustomThemeNotifier& notifier = container_.read(customThemeProvider(themeId_).notifier());
  // Replacing preview_ destroys the previous theme, so the references below have to be taken after
  // this line.
  preview_ = std::make_unique<BrindleTheme>(buildBrindleTheme(data, display_));
  const BrindleThemeColors& c = preview_->colors();
  const ulo::Color divider = preview_->themeData().dividerColor;

  // The name field keeps what is typed (and its caret); only a name set from elsewhere replaces it.
  if (!naming_ && name_.get_text() != data.name) name_.set_text(data.name);
  // Counts characters, not bytes: "Grün" takes five bytes and shows 4/20.
  counter_.set_text(fmt::format("{}/{}", g_utf8_strlen(name_.get_text().c_str(), -1), kMaxNameLength));
  nameError_.set_visible(!notifier.validName());

  // This order has to match the values of ColorProperty, by which the constructor filled rows_.
  // Each slot is dereferenced, so a new property needs both a row and a colour here.
  const std::array<ulo::Color, 5> colors{c.primary, c.secondary, c.cardColor, c.statusBarColor, c.navBarColor};
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->update(colors[i], c.averageBackgroundColor, divider);
  background_->update(c.backgroundColors, notifier.canAddBackgroundColor(), notifier.canRemoveBackgroundColor(),
                      c.averageBackgroundColor, divider);
  saveButton_->set_sensitive(notifier.canSaveTheme());

  css_.apply(*preview_, pageCss());
  css_.attach(*this);
}

void CustomThemePage::save() {
  if (saved_) return;
  const CustomThemeNotifier& notifier = container_.read(customThemeProvider(themeId_).notifier());
  if (!notifier.canSaveTheme()) return;
  // A copy, because storing the theme can replace the notifier that this state belongs to.
  const BrindleThemeData data = notifier.state();
  const ThemePreferences& chosen = container_.read(themePreferencesProvider);
  const bool dark = container_.read(platformBrightnessProvider) == ulo::Brightness::dark;
  const bool oneForBoth = chosen.lightThemeId == chosen.darkThemeId;
  // An id that names no stored theme opened a new theme: it is saved as one, not dropped.
  std::optional<std::int64_t> id;
  if (themeId_ && findCustomTheme(container_.read(customBrindleThemesProvider), *themeId_) != nullptr) id = themeId_;
  // Set before the preferences change: that write can replace the working copy, and neither a
  // notification nor a second click may act on it any more.
  saved_ = true;
  subscription_.close();
  // The two flags choose the light and the dark side. On a dark desktop with ids 0 and 2 they are
  // false and true, so only dark changes; with 3 and 3 both are true and the sides stay together.
  container_.read(themePreferencesProvider.notifier()).addCustomTheme(data, id, !dark || oneForBoth, dark || oneForBoth);
  close_();
}

void CustomThemePage::requestLeave() {
  // Focus is dropped before modified() is read, so a control that commits its value on losing
  // focus is counted.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  if (saved_ || !container_.read(customThemeProvider(themeId_).notifier()).modified()) {
    close_();
    return;
  }
  // A repeated back request keeps the open question instead of stacking another.
  if (question_ && question_->isOpen()) return;
  std::weak_ptr<int> weak = alive_;
  const auto answer = [this, weak](bool discard) {
    return [this, weak, discard] {
      if (!weak.expired()) answerLeaveQuestion(discard);
    };
  };
  ulo::UloDialogOptions options;
  options.title = "discard changes?";
  options.actions = {ulo::UloButton::text(layout_, nullptr, "cancel", answer(false)),
                     ulo::UloButton::text(layout_, nullptr, "discard", answer(true))};
  auto* dialog = Gtk::make_managed<ulo::UloDialog>(layout_, std::move(options));
  dialog->set_name("discard-changes");
  question_ = ulo::showUloDialog(*this, *dialog);
  // Without a dialog host to ask on, nothing is thrown away.
}

// The question is cleared before close_(), which may destroy the page; no member is touched after
// it.
void CustomThemePage::answerLeaveQuestion(bool discard) {
  if (question_) question_->close();
  question_.reset();
  if (discard) close_();
}

bool CustomThemePage::onBackRequest(bool /*canPop*/) {
  requestLeave();
  // Leaving goes through close_(), perhaps already done by now, so the caller is told not to leave
  // by itself.
  return false;
}

void registerCustomThemeScreen() {
  registerScreen("CustomThemePage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    std::optional<std::int64_t> id;
    // The pointer form of any_cast gives null for missing or other arguments, and the page then
    // opens a new theme.
    if (const auto* args = std::any_cast<CustomThemePageArgs>(&request.arguments); args != nullptr && args->themeId) {
      id = *args->themeId;
    }
    return Gtk::make_managed<CustomThemePage>(*request.container, id);
  });
}

}  // namespace murmel
