#pragma once
// The home screens' style sheet, made from the theme in use and replaced when it changes: the rail's
// current-destination indicator in the theme's secondary colour, the home tab bar on the alternate card
// colour, the drawer's cards.

#include "murmel/state/container.h"

namespace murmel::home {

// Installs the sheet once for the window's screen and keeps it following the theme. Needs a display.
void installHomeStyle(state::ProviderContainer& container);

}  // namespace murmel::home
