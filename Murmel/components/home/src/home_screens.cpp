/*
 * Registers the navigation shells and, by name, the builders of the home screens; each builder
 * makes its widget from the container in the request.
 */
#include "murmel/home/home_screens.h"

#include "murmel/app_router/screens.h"
#include "murmel/home/home_page.h"
#include "murmel/home/home_tab_customization.h"
#include "murmel/home/navigation_shells.h"

namespace murmel::home {

void registerHomeScreens() {
  registerNavigationShells();
  registerScreen("HomePage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The flag picks the edition: false builds the page with app bar and live-audio control, true
    // the bookmark edition.
    return Gtk::make_managed<HomePage>(*request.container, false);
  });
  registerScreen("HomePageTrove", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<HomePage>(*request.container, true);
  });
  registerScreen("CustomHomeTabPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return makeCustomHomeTabPage(*request.container);
  });
}

}  // namespace murmel::home
