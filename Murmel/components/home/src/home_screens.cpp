#include "murmel/home/home_screens.h"

#include "murmel/home/navigation_shells.h"

namespace murmel::home {

void registerHomeScreens() { registerNavigationShells(); }

}  // namespace murmel::home
