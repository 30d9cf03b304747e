/*
 * Ties screen names to functions that build the settings pages when a screen is requested. Most
 * pages need only the request's container and share one template, while the font chooser also
 * needs arguments, which are checked before it is built.
 */
#include "murmel/settings/settings_screens.h"

#include "murmel/app_router/screens.h"
#include "murmel/settings/action_button_order.h"
#include "murmel/settings/clear_page.h"
#include "murmel/settings/display_settings_page.h"
#include "murmel/settings/font_selection_page.h"
#include "murmel/settings/general_settings_page.h"
#include "murmel/settings/language_pages.h"
#include "murmel/settings/media_settings_page.h"
#include "murmel/settings/settings_page.h"

namespace murmel {
namespace {

// Page must have a constructor that takes the container alone. The widget is managed, so the GTK
// container it is put into owns it.
template <typename Page>
void registerPage(const std::string& screen) {
  registerScreen(screen, [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<Page>(*request.container);
  });
}

}  // namespace

void registerSettingsScreens() {
  registerPage<SettingsPage>("SettingsPage");
  registerPage<MLSettingsPage>("MLSettingsPage");
  registerPage<GeneralSettingsPage>("GeneralSettingsPage");
  registerPage<ClearPage>("ClearPage");
  registerPage<MediaSettingsPage>("MediaSettingsPage");
  registerPage<DisplaySettingsPage>("DisplaySettingsPage");
  registerPage<TranslateSettingsPage>("TranslateSettingsPage");
  registerPage<LocaleSettingsPage>("LocaleSettingsPage");
  registerPage<CustomBottomActionButtonPage>("CustomBottomActionButtonPage");
  registerScreen("FontSelectionPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The chooser hands its pick back to whoever opened it: without a title, a selected family and the
    // function that takes the pick it is not built.
    const auto* args = std::any_cast<FontSelectionPageArgs>(&request.arguments);
    // The callback is itself wrapped in a std::any, and the cast matches the exact type: a bare
    // lambda, or a std::function with another signature, gives null here.
    const auto* onChanged =
        args != nullptr ? std::any_cast<std::function<void(std::string)>>(&args->onChanged) : nullptr;
    // The null test on args must come first, as the later tests read through it. An empty
    // std::function is turned away too, because calling it would throw.
    if (args == nullptr || !args->title || !args->selectedFont || onChanged == nullptr || !*onChanged) {
      return plainScreenPage("FontSelectionPage");
    }
    return Gtk::make_managed<FontSelectionPage>(*request.container, *args->title, *args->selectedFont, *onChanged);
  });
}

}  // namespace murmel
