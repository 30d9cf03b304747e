#pragma once
// The working copy of one custom theme while its editor is open: every editable property, and the
// answers that enable the editor's controls. Nothing is stored here; the editor saves through
// ThemePreferencesNotifier::addCustomTheme.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/theme/brindle_theme_data.h"
#include "ulo/color/color.h"

namespace murmel {

inline constexpr std::size_t kMaxBackgroundColors = 5;

// One or more ASCII letters, digits, hyphens, underscores or spaces.
[[nodiscard]] bool validThemeName(const std::string& name);

class CustomThemeNotifier : public state::StateNotifier<BrindleThemeData> {
 public:
  explicit CustomThemeNotifier(BrindleThemeData start);

  void rename(std::string name);
  void changePrimaryColor(ulo::Color color);
  void changeSecondaryColor(ulo::Color color);
  void changeCardColor(ulo::Color color);
  void changeStatusBarColor(ulo::Color color);
  void changeNavBarColor(ulo::Color color);
  // Duplicates the last background colour.
  void addBackgroundColor();
  void changeBackgroundColor(std::size_t index, ulo::Color color);
  void removeBackgroundColor(std::size_t index);
  // `newIndex` counts positions after the entry was taken out. Indices out of range change nothing.
  void reorderBackgroundColor(std::size_t oldIndex, std::size_t newIndex);

  [[nodiscard]] bool validName() const { return validThemeName(state().name); }
  // Differs from what the editor opened with (undoing every change by hand makes it false again).
  [[nodiscard]] bool modified() const { return !(state() == start_); }
  [[nodiscard]] bool canSaveTheme() const { return modified() && validName(); }
  [[nodiscard]] bool canAddBackgroundColor() const { return state().backgroundColors.size() < kMaxBackgroundColors; }
  [[nodiscard]] bool canRemoveBackgroundColor() const { return state().backgroundColors.size() > 1; }
  [[nodiscard]] const BrindleThemeData& start() const { return start_; }

 private:
  void changeColor(std::int64_t BrindleThemeData::*field, ulo::Color color);

  const BrindleThemeData start_;
};

// "CustomThemeProvider": the working copy for a custom theme id (none: a new theme, a copy of the theme
// in use named "new theme"; an id that names no custom theme starts a new theme too). Made afresh when
// the custom themes change; disposed when the editor closes.
extern const state::Family<state::StateNotifierProvider<CustomThemeNotifier>, std::optional<std::int64_t>>
    customThemeProvider;

}  // namespace murmel
