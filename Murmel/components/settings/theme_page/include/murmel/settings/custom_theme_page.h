#pragma once
// The custom theme editor: the name and every colour of one custom theme of the account (or of a new
// one), drawn while it is edited in the theme being edited (a style sheet of its own on its own widgets:
// GTK 3 sheets otherwise apply to the whole screen). The check mark saves it among the account's custom
// themes and chooses it for the desktop's current style (for both styles when the account uses one
// theme for both), then closes the page. Leaving with changes that are not saved asks first, also on a back request (the
// mouse's back button, a touch swipe back).
//
//   auto* page = Gtk::make_managed<CustomThemePage>(container, themeId);   // none: a new theme

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "murmel/settings/custom_theme_background_colors.h"
#include "murmel/settings/custom_theme_color_row.h"
#include "murmel/router/router_view.h"
#include "murmel/settings/display_preferences.h"
#include "murmel/state/state.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "ulo/widgets/dialog_host.h"

namespace murmel {

class CustomThemePage : public Gtk::Box, public router::BackRequestGuard {
 public:
  enum class ColorProperty { primary, secondary, card, statusBar, navBar };

  // `close` leaves the page (default: the router pops it).
  CustomThemePage(state::ProviderContainer& container, std::optional<std::int64_t> themeId,
                  std::function<void()> close = {});
  ~CustomThemePage() override;

  // Saves the theme and closes the page; nothing while saving is not allowed.
  void save();
  // A request to leave: at once without changes, else after "discard changes?" is answered "discard".
  void requestLeave();

  [[nodiscard]] Gtk::Button& saveButton() { return *saveButton_; }
  [[nodiscard]] Gtk::Entry& nameField() { return name_; }
  [[nodiscard]] const Gtk::Label& nameError() const { return nameError_; }
  [[nodiscard]] CustomThemeColorRow& colorRow(ColorProperty property) { return *rows_.at(static_cast<int>(property)); }
  [[nodiscard]] CustomThemeBackgroundColors& backgroundColors() { return *background_; }
  // The preview the page is drawn in.
  [[nodiscard]] const BrindleTheme& preview() const { return *preview_; }
  // The question asked before leaving, while it is open.
  [[nodiscard]] const std::shared_ptr<ulo::UloOpenDialog>& leaveQuestion() const { return question_; }
  // What the question's buttons do.
  void answerLeaveQuestion(bool discard);

  // A back request leaves as requestLeave() does: the page answers it itself.
  bool onBackRequest(bool canPop) override;

 private:
  void show(const BrindleThemeData& data);
  void act(const std::function<void(class CustomThemeNotifier&)>& edit);
  [[nodiscard]] std::string pageCss() const;

  state::ProviderContainer& container_;
  std::optional<std::int64_t> themeId_;
  std::function<void()> close_;
  const DisplayPreferences display_;
  std::unique_ptr<BrindleTheme> preview_;
  const ulo::ThemeData layout_;  // spacing, shapes and sizes the widgets are built with
  ScopedThemeCss css_;
  state::Subscription subscription_;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Entry name_;
  Gtk::Label counter_, nameError_;
  std::array<CustomThemeColorRow*, 5> rows_{};
  CustomThemeBackgroundColors* background_ = nullptr;
  std::shared_ptr<ulo::UloOpenDialog> question_;
  bool saved_ = false;
  bool naming_ = false;  // the name field's own edit is on its way to the working copy
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

void registerCustomThemeScreen();

}  // namespace murmel
