/*
 * Keeps the edits to one theme in memory and publishes them as whole new states. An edit copies
 * the current data or its background list, changes the copy and hands it to setState, so the
 * published value is not altered in place. List edits that cannot apply return before publishing.
 * The provider at the end picks the starting data, which the constructor also keeps for modified()
 * to compare with.
 */
#include "murmel/settings/custom_theme_notifier.h"

#include <algorithm>

#include "murmel/settings/theme_providers.h"

namespace murmel {

bool validThemeName(const std::string& name) {
  // all_of is true for an empty range, so the empty name needs its own test. "new theme" passes; a
  // name with an accented letter fails.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ' ';
  });
}

// The base is initialised before start_, so it copies `start` before the move empties it.
CustomThemeNotifier::CustomThemeNotifier(BrindleThemeData start) : StateNotifier(start), start_(std::move(start)) {}

void CustomThemeNotifier::rename(std::string name) { setState(state().copyWith({.name = std::move(name)})); }

// The member pointer selects the field, letting the single-colour setters share one
// copy-and-publish path.
void CustomThemeNotifier::changeColor(std::int64_t BrindleThemeData::*field, ulo::Color color) {
  BrindleThemeData next = state();
  next.*field = color.value;
  setState(std::move(next));
}

void CustomThemeNotifier::changePrimaryColor(ulo::Color color) { changeColor(&BrindleThemeData::primaryColor, color); }
void CustomThemeNotifier::changeSecondaryColor(ulo::Color color) {
  changeColor(&BrindleThemeData::secondaryColor, color);
}
void CustomThemeNotifier::changeCardColor(ulo::Color color) { changeColor(&BrindleThemeData::cardColor, color); }
void CustomThemeNotifier::changeStatusBarColor(ulo::Color color) {
  changeColor(&BrindleThemeData::statusBarColor, color);
}
void CustomThemeNotifier::changeNavBarColor(ulo::Color color) { changeColor(&BrindleThemeData::navBarColor, color); }

void CustomThemeNotifier::addBackgroundColor() {
  std::vector<std::int64_t> colours = state().backgroundColors;
  // back() on an empty vector is undefined.
  if (colours.empty()) return;
  colours.push_back(colours.back());
  setState(state().copyWith({.backgroundColors = std::move(colours)}));
}

void CustomThemeNotifier::changeBackgroundColor(std::size_t index, ulo::Color color) {
  std::vector<std::int64_t> colours = state().backgroundColors;
  if (index >= colours.size()) return;
  colours[index] = color.value;
  setState(state().copyWith({.backgroundColors = std::move(colours)}));
}

void CustomThemeNotifier::removeBackgroundColor(std::size_t index) {
  std::vector<std::int64_t> colours = state().backgroundColors;
  if (index >= colours.size()) return;
  colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(index));
  setState(state().copyWith({.backgroundColors = std::move(colours)}));
}

void CustomThemeNotifier::reorderBackgroundColor(std::size_t oldIndex, std::size_t newIndex) {
  std::vector<std::int64_t> colours = state().backgroundColors;
  if (oldIndex >= colours.size() || newIndex >= colours.size()) return;
  const std::int64_t moved = colours[oldIndex];
  colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(oldIndex));
  // After the erase, newIndex is at most the new size, so inserting at the end is valid: moving 0
  // to 2 in {A, B, C} leaves {B, C}, then gives {B, C, A}.
  colours.insert(colours.begin() + static_cast<std::ptrdiff_t>(newIndex), moved);
  setState(state().copyWith({.backgroundColors = std::move(colours)}));
}

const state::Family<state::StateNotifierProvider<CustomThemeNotifier>, std::optional<std::int64_t>>
    customThemeProvider(
        [](state::Ref& ref, const std::optional<std::int64_t>& id) {
          const auto& custom = ref.watch(customBrindleThemesProvider);
          if (id) {
            if (const CustomTheme* theme = findCustomTheme(custom, *id)) {
              return std::make_unique<CustomThemeNotifier>(theme->data);
            }
          }
          // Read, not watched: a change of the theme in use must not replace the notifier and lose
          // the edits.
          return std::make_unique<CustomThemeNotifier>(
              ref.read(brindleThemeProvider).data().copyWith({.name = std::string("new theme")}));
        },
        {.name = "CustomThemeProvider", .autoDispose = true});

}  // namespace murmel
