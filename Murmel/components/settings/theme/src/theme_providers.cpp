/*
 * Derives the theme to show from the stored preferences, the display settings and the platform's
 * accent colour, as a graph of providers. Stored texts are decoded into custom themes, and the
 * accent colour becomes a palette from which a light and a dark dynamic theme are made. The light
 * and dark theme providers resolve their own id against all of these, and the theme in use is
 * picked from the two by platform brightness. The palette arrives asynchronously: until it does,
 * the dynamic themes are empty and an id that names one gives the fallback of its side.
 */
#include "murmel/settings/theme_providers.h"

#include "engine/plugin_registry.h"
#include "murmel/async/promise.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/theme/default_themes.h"
#include "ulo/misc/handle_error.h"

namespace murmel {
namespace {

// Only the stored texts: a change of the ids alone must not decode the custom themes again.
const state::Provider<std::vector<std::string>> storedCustomThemesProvider(
    [](state::Ref& ref) { return ref.watch(themePreferencesProvider).customThemes; });

// Wraps the plugin's callback in a promise so that it can be awaited. The source is taken by
// value, so the coroutine frame keeps the plugin alive while it is suspended. An empty result
// means no plugin, no support for accent colours, or no accent colour published.
async::Task<std::optional<ulo::CorePalette>> requestPalette(std::shared_ptr<plugins::DynamicColor> source) {
  if (!source || !source->available()) co_return std::nullopt;
  async::Promise<std::optional<plugins::AccentColor>> answer;
  // The callback may run at once or later. It holds its own copy of the promise, so this relies on
  // copies sharing one result with the future awaited below.
  source->requestAccentColor([answer](std::optional<plugins::AccentColor> colour) mutable { answer.setValue(colour); });
  const std::optional<plugins::AccentColor> accent = co_await answer.future();
  if (!accent) co_return std::nullopt;
  co_return ulo::CorePalette::of(ulo::Color::fromArgb(0xFF, accent->red, accent->green, accent->blue));
}

// Empty in two cases: the palette has no value yet, or it has loaded and holds no accent colour.
// The watch makes the calling provider run again when the palette arrives.
std::optional<BrindleThemeData> dynamicTheme(state::Ref& ref, ulo::Brightness brightness, const char* name) {
  const auto& palette = ref.watch(corePaletteProvider);
  const auto* value = palette.valueOrNull();
  if (value == nullptr || !*value) return std::nullopt;
  return BrindleThemeData::fromCorePalette(**value, brightness, name);
}

}  // namespace

BrindleTheme buildBrindleTheme(const BrindleThemeData& data, const DisplayPreferences& display) {
  return BrindleTheme(data, display.compactMode, display.fontSizeDelta(), display.displayFont, display.bodyFont);
}

const state::Provider<std::vector<CustomTheme>> customBrindleThemesProvider(
    [](state::Ref& ref) { return decodeCustomThemeList(ref.watch(storedCustomThemesProvider)); },
    {.name = "CustomThemesProvider"});

// The registry is local to this call, so only the returned shared pointer outlives it. Tests
// override this provider to supply an accent colour of their own.
const state::Provider<std::shared_ptr<plugins::DynamicColor>> dynamicColorProvider([](state::Ref&) {
  engine::PluginRegistry registry;
  plugins::registerDynamicColorPlugin(registry.registrarFor(plugins::kDynamicColorPluginName));
  return registry.get<plugins::DynamicColor>();
});

const state::FutureProvider<std::optional<ulo::CorePalette>> corePaletteProvider(
    [](state::Ref& ref) -> async::Task<std::optional<ulo::CorePalette>> {
      std::shared_ptr<plugins::DynamicColor> source = ref.watch(dynamicColorProvider);
      // The outer optional is empty when the request failed and the error was logged, the inner
      // one when there is no accent colour. Both are folded into a plain "no palette", so a
      // failing plugin does not put this provider into an error state.
      std::optional<std::optional<ulo::CorePalette>> palette =
          co_await ulo::handleError(requestPalette(std::move(source)), ulo::logErrorHandler);
      co_return palette.value_or(std::nullopt);
    },
    {.name = "CorePaletteProvider"});

const state::Provider<std::optional<BrindleThemeData>> materialYouLightProvider(
    [](state::Ref& ref) { return dynamicTheme(ref, ulo::Brightness::light, "Material You · light"); },
    {.name = "MaterialYouLightProvider"});

const state::Provider<std::optional<BrindleThemeData>> materialYouDarkProvider(
    [](state::Ref& ref) { return dynamicTheme(ref, ulo::Brightness::dark, "Material You · dark"); },
    {.name = "MaterialYouDarkProvider"});

// Both dynamic themes are watched, not just the light one, because the light side may be set to
// the dark dynamic theme and the other way round.
const state::StateProvider<BrindleTheme> lightThemeProvider(
    [](state::Ref& ref) {
      const std::int64_t id = ref.watch(themePreferencesProvider).lightThemeId;
      const auto& custom = ref.watch(customBrindleThemesProvider);
      const auto& display = ref.watch(displayPreferencesProvider);
      const auto& light = ref.watch(materialYouLightProvider);
      const auto& dark = ref.watch(materialYouDarkProvider);
      // The dark dynamic theme comes before the light one. Both have the same type, so the
      // compiler would not notice a swap.
      return buildBrindleTheme(resolveLightThemeData(id, custom, dark, light), display);
    },
    {.name = "LightThemeProvider"});

const state::StateProvider<BrindleTheme> darkThemeProvider(
    [](state::Ref& ref) {
      const std::int64_t id = ref.watch(themePreferencesProvider).darkThemeId;
      const auto& custom = ref.watch(customBrindleThemesProvider);
      const auto& display = ref.watch(displayPreferencesProvider);
      const auto& light = ref.watch(materialYouLightProvider);
      const auto& dark = ref.watch(materialYouDarkProvider);
      return buildBrindleTheme(resolveDarkThemeData(id, custom, dark, light), display);
    },
    {.name = "DarkThemeProvider"});

// Both sides are watched whatever the brightness, so the other theme is at hand when the
// brightness changes. Any value other than light selects the dark side.
const state::Provider<BrindleTheme> brindleThemeProvider(
    [](state::Ref& ref) {
      const BrindleTheme& light = ref.watch(lightThemeProvider);
      const BrindleTheme& dark = ref.watch(darkThemeProvider);
      return ref.watch(platformBrightnessProvider) == ulo::Brightness::light ? light : dark;
    },
    {.name = "BrindleThemeProvider"});

// The order of predefinedThemeData() is kept, so the place of a theme in this list is also the id
// that selects it.
const state::Provider<std::vector<BrindleTheme>> predefinedThemesProvider(
    [](state::Ref& ref) {
      const auto& display = ref.watch(displayPreferencesProvider);
      std::vector<BrindleTheme> themes;
      themes.reserve(predefinedThemeData().size());
      for (const BrindleThemeData& data : predefinedThemeData()) themes.push_back(buildBrindleTheme(data, display));
      return themes;
    },
    {.name = "PredefinedThemesProvider", .autoDispose = true});

}  // namespace murmel
